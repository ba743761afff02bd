// The game in a browser tab. The page hands over its address's choices as a
// command line (--clock, --replay for a recording to watch, --ghost for one to
// race, --data-dir for the folder kept in IndexedDB, --record for the
// session's own recording), and learns here how the run ended.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/data_file_images.h"
#include "app/script.h"
#include "app/verification.h"
#include "flow/quibroll.h"
#include "host/data_files.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "platform/web/page_arguments.h"
#include "platform/web/page_race.h"
#include "platform/web/web_folder_turns.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "state/game.h"

namespace {

using namespace quib;

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The game as runQuibRoll plays it, noting when each hole's play begins as
// the window's replay does (CourseWatch), when asked, and followed by the
// race. The page's one loop of the game keeps the program small.
void playGame(Pc& pc, std::vector<Nanos>* holeStarts, PageHoles* race) {
  Game game(pc);
  for (Flow state = Flow::ProgramStart; state != Flow::End;) {
    if (holeStarts && state == Flow::Play) holeStarts->push_back(pc.now());
    if (race) {
      race->before(state, game);
      race->stateBegun(pc);
    }
    const Flow next = runFlowState(game, state);
    if (race) race->after(state, next, game);
    state = next;
  }
}

// A recording or script read for the page, its shots and dumps left out.
Script pageScript(const std::filesystem::path& file, const char* use) {
  ParsedScript read = readScript(file);
  if (read.error) throw FatalError(scriptErrorText(file, *read.error));
  std::vector<std::string> refused;
  Script script = withoutWrites(std::move(*read.script), refused);
  for (const std::string& line : refused) std::fprintf(stderr, "quibroll: the %s leaves out %s\n", use, line.c_str());
  return script;
}

// Where the holes of a recording begin: the recording played through once,
// unseen and unheard, in a folder of its own in memory laid down from its
// files (left there, a few bytes, for the page's life).
std::vector<Nanos> holeStartsOf(const Script& script, Nanos startOfDay) {
  const std::filesystem::path folder = "/tmp/quibroll-holes";
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  layDownDataFiles(folder, script.files);
  PageOptions options{.startOfDay = startOfDay, .replay = script};
  options.survey = true;
  WebPlatform platform(std::move(options));
  Pc pc(platform, PcSettings{startOfDay, folder});
  std::vector<Nanos> starts;
  try {
    playGame(pc, &starts, nullptr);
  } catch (const RunEnded&) {
    // The recording's end.
  } catch (const FatalError&) {
    // The holes up to the error began where they did.
  }
  return starts;
}

// The ghost: its recording played through once, unseen and unheard, on a
// Pc of its own in a folder of its own in memory laid down from its files,
// before the player's game starts. The player's game never sees it.
GhostTrace ghostOf(const Script& script) {
  const std::filesystem::path folder = "/tmp/quibroll-ghost";
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  layDownDataFiles(folder, script.files);
  const Nanos startOfDay = script.clock.value_or(kHeadlessStartOfDay);
  PageGhostTracer tracer(script);
  PageOptions options{.startOfDay = startOfDay, .replay = script};
  options.survey = true;
  options.race = &tracer;
  WebPlatform platform(std::move(options));
  Pc pc(platform, PcSettings{startOfDay, folder});
  try {
    playGame(pc, nullptr, &tracer);
  } catch (const RunEnded&) {
    // The ghost's keys are used up.
  } catch (const FatalError& failure) {
    throw FatalError(std::string("the ghost's recording cannot be raced: ") + failure.what());
  }
  return tracer.take();
}

// A recording watched plays in its data folder (a fresh one in memory, not
// the player's) laid down from its own files, from its own clock, with its
// shots and dumps left out.
int play(const PageArguments& arguments) {
  std::optional<Script> script;
  std::optional<std::vector<Nanos>> holeStarts;
  Nanos startOfDay = arguments.clock.value_or(page::timeOfDay());
  if (arguments.replay) {
    script = pageScript(*arguments.replay, "replay");
    startOfDay = script->clock.value_or(kHeadlessStartOfDay);
    layDownDataFiles(arguments.dataDirectory, script->files);
    holeStarts = holeStartsOf(*script, startOfDay);
  }
  // The session's recording starts from the files as they are now, the
  // player's kept ones or the watched recording's, as a window's does.
  std::vector<DataFileImage> recordFiles;
  if (arguments.record) recordFiles = takeDataFiles(arguments.dataDirectory);
  std::optional<GhostTrace> ghost;
  if (arguments.ghost) ghost = ghostOf(pageScript(*arguments.ghost, "ghost"));
  PageRace race(std::move(ghost));
  PageOptions options{startOfDay, arguments.record, std::move(recordFiles), std::move(script), std::move(holeStarts)};
  options.race = &race;
  WebPlatform platform(std::move(options));
  // Other tabs keep the same folder: the best-scores table is brought up to
  // date in turns, each tab reading the table that the last one saved. (A
  // folder in memory, as a watched recording's, is the tab's alone.)
  WebFolderTurns turns;
  Pc pc(platform, PcSettings{startOfDay, arguments.dataDirectory});
  pc.files().takeTurnsWith(&turns);
  playGame(pc, nullptr, &race);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::variant<PageArguments, std::string> read = readPageArguments(arguments);
  try {
    if (const std::string* error = std::get_if<std::string>(&read)) throw FatalError(*error);
    const int status = play(std::get<PageArguments>(read));
    page::showEnd("");
    return status;
  } catch (const RunEnded& end) {
    page::showEnd(end.message);
    return end.status;
  } catch (const FatalError& error) {
    page::showEnd(oneLine(error.what()));
    return 1;
  } catch (const std::exception& error) {
    page::showEnd(oneLine(std::string("quibroll: ") + error.what()));
    return 1;
  }
}
