// The page's practice: one maze as a hole, again and again, in a program of
// its own (quibroll-practice.js), so that the game's page carries none of
// it. web/practice.js hands over --practice MAZE[,KEY] with the page's
// usual arguments, and the practice's keys (web/practice.js keeps them from
// the game) through quibroll_practice_key. The data folder is only read:
// the practice plays on copies of its files in a folder in memory.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/data_file_images.h"
#include "app/given_files.h"
#include "app/script.h"
#include "host/errors.h"
#include "platform/web/page_arguments.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "practice/practice_digest.h"
#include "practice/practice_keys.h"
#include "practice/practice_session.h"

namespace {

using namespace quib;

EM_JS(void, quibroll_practice_show, (const char* status), { QuibRollPractice.show(UTF8ToString(status)); });

// Held, Backspace goes back two frames at each of the game's frame times:
// twice as fast as the game went forward.
constexpr std::int64_t kRewindFrames = 2;
constexpr Nanos kRewindPause = 14 * kMillisecond;
// Paused or at an attempt's end the page still looks at its keys this often.
constexpr Nanos kStandByPause = 20 * kMillisecond;

PracticeKeys keys;
PracticeSession* session = nullptr;
std::optional<std::string> recordTo;
std::string asked;    // what quibroll_practice_digest last answered
long long taken = 0;  // the practice's requests taken so far

std::string statusOf(const std::string& note) {
  const PracticeHole& hole = session->start().hole;
  std::string status = "Practice: maze " + std::to_string(hole.maze) + ", start " + std::string(1, *hole.startKey) +
                       ", " + session->holeTime();
  switch (session->outcome()) {
    case PracticeOutcome::Won: status += ", in! Any key again, Backspace back"; break;
    case PracticeOutcome::TimeUp: status += ", time is up. Any key again, Backspace back"; break;
    case PracticeOutcome::Forfeited: status += ", given up. Any key again, Backspace back"; break;
    default:
      if (keys.rewinding()) status += ", rewinding";
      if (keys.paused()) status += ", paused (Backspace back, Tab on, F10 go on)";
      break;
  }
  return note.empty() ? status : status + " - " + note;
}

// The line that stands, as a practice recording: its times count from the hole's start.
void writeRecording() {
  if (!session || !recordTo) return;
  std::string text = headerLine() + practiceLine(session->start().hole);
  for (const KeyPress& key : session->keysPlayed()) text += keyLines(key);
  if (const std::optional<std::string> why = writeGivenFile(*recordTo, text)) {
    std::fprintf(stderr, "quibroll: the practice's recording cannot be written: %s\n", why->c_str());
  }
}

// Takes the practice's requests; false when the practice is over.
bool takeRequests(WebPlatform& platform, std::string& note) {
  for (PracticeKeys::Request request; keys.take(request); ++taken) {
    using Kind = PracticeKeys::Request::Kind;
    const std::string slot = "slot " + std::to_string(request.slot + 1);
    switch (request.kind) {
      case Kind::Restart: session->restart(); break;
      case Kind::StepBack: session->stepBack(1); break;
      case Kind::StepOn: session->playFrame(); break;
      case Kind::Save:
        session->save(request.slot);
        note = "kept in " + slot;
        break;
      case Kind::Load: note = session->load(request.slot) ? slot + " taken back" : slot + " holds nothing yet"; break;
      // The page's menu chooses the maze and the key.
      case Kind::Pause:
      case Kind::NextMaze:
      case Kind::NextKey: break;
    }
    platform.jumped(session->pc());
  }
  return session->outcome() != PracticeOutcome::Quit;
}

void practise(const PracticeHole& hole, const PageArguments& arguments) {
  const std::filesystem::path scratch = "/tmp/quibroll-practice";
  std::error_code error;
  std::filesystem::create_directory(scratch, error);
  layDownDataFiles(scratch, takeDataFiles(arguments.dataDirectory));
  WebPlatform platform(PageOptions{.startOfDay = 0});
  PracticeSession practice(platform, findPracticeStart(hole, scratch));
  session = &practice;
  recordTo = arguments.record ? std::optional(arguments.record->string()) : std::nullopt;
  platform.jumped(practice.pc());
  std::string note, shown;
  while (takeRequests(platform, note)) {
    if (std::string status = statusOf(note); status != shown) {
      quibroll_practice_show(status.c_str());
      shown = std::move(status);
    }
    if (keys.rewinding()) {
      practice.stepBack(kRewindFrames);
      platform.standBy(practice.pc(), kRewindPause);
    } else if (practice.outcome() != PracticeOutcome::Playing) {
      if (platform.standBy(practice.pc(), kStandByPause)) practice.restart();
    } else if (keys.paused()) {
      platform.standBy(practice.pc(), kStandByPause);
    } else {
      practice.playFrame();
    }
  }
}

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

extern "C" {

// A practice key pressed or let go, as the PC's scan code and character.
EMSCRIPTEN_KEEPALIVE void quibroll_practice_key(int scan, int code, int down, int repeat) {
  const KeyPress key{.code = static_cast<std::uint8_t>(code), .scan = static_cast<std::uint8_t>(scan)};
  if (down != 0) {
    keys.press(key, repeat != 0);
  } else {
    keys.release(key);
  }
}

// The practice recording of the line that stands, written for download.
EMSCRIPTEN_KEEPALIVE void quibroll_practice_write() { writeRecording(); }

// "frame F now NS start NS keys K taken R digest HEX": where the attempt
// stands (its frame, the PC's time, the hole's start, the keys of its line,
// the practice requests taken so far and the digest of the game), for the tests.
EMSCRIPTEN_KEEPALIVE const char* quibroll_practice_digest() {
  asked.clear();
  if (session) {
    asked = "frame " + std::to_string(session->frame()) + " now " + std::to_string(session->pc().now()) + " start " +
            std::to_string(session->start().snapshot.pc.now) + " keys " + std::to_string(session->keysPlayed().size()) +
            " taken " + std::to_string(taken) + " digest " + practiceDigest(session->pc());
  }
  return asked.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::optional<PracticeHole> hole;
  for (std::size_t at = 0; at + 1 < arguments.size(); ++at) {
    if (arguments[at] != "--practice") continue;
    hole = parsePracticeHole(arguments[at + 1]);
    arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(at),
                    arguments.begin() + static_cast<std::ptrdiff_t>(at) + 2);
    break;
  }
  const std::variant<PageArguments, std::string> read = readPageArguments(arguments);
  try {
    if (const std::string* error = std::get_if<std::string>(&read)) throw FatalError(*error);
    if (!hole) throw FatalError("quibroll: a practice needs its maze, 1 to 12, and may name a start key: E, D, S or F");
    practise(*hole, std::get<PageArguments>(read));
    page::showEnd("");
    return 0;
  } catch (const RunEnded& end) {
    writeRecording();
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
