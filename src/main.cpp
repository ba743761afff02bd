// The command line, the choice of platform, and the one place where a run's
// end or a fatal error becomes the exit status.
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/course_watch.h"
#include "app/data_file_images.h"
#include "app/given_files.h"
#include "app/players_folder.h"
#include "app/recordings_folder.h"
#include "app/scratch_folder.h"
#include "app/script.h"
#include "app/session_recorder.h"
#include "app/solver/demo_course.h"
#include "app/solver/solve_command.h"
#include "app/stop_signals.h"
#include "app/verification.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/file_calls.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_practice.h"
#include "platform/headless/wav_file.h"
#include "race/ghost_source.h"
#include "race/hole_splits.h"
#include "race/race_overlay.h"
#ifdef QUIBROLL_HAVE_SDL
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_practice.h"
#endif

namespace {

using namespace quib;

constexpr int kBadArguments = 2;

#ifdef QUIBROLL_HAVE_SDL
// A message box needs a display: it is only tried once the window has opened.
bool windowOpened = false;
#endif

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void printError(const std::string& text) { std::fprintf(stderr, "%s\n", oneLine(text).c_str()); }

// A message that ends the game goes to the standard error stream and, in a
// window, into a message box as well.
void reportFatal(const std::string& text) {
  printError(text);
#ifdef QUIBROLL_HAVE_SDL
  // The box waits for the player; a stop signal meanwhile simply ends it.
  releaseStopSignals();
  if (windowOpened) showFatalMessage(oneLine(text));
#endif
}

// The folder of the game's files: the current directory, or --data-dir,
// made with its parents when missing.
std::filesystem::path dataDirectory(const CommandLine& options) {
  if (options.demo) return demoDataFolder();
  if (!options.dataDirectory) return ".";
  const std::filesystem::path& folder = *options.dataDirectory;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FatalError("quibroll: cannot make the data folder " + folder.string() + ": " + error.message());
  return folder;
}

// The first file the command line names where something else stands, with
// its option: "--verify f: it is a named pipe, not a file".
std::optional<std::string> pathThatIsNoFile(const CommandLine& options) {
  const std::pair<const char*, std::optional<std::filesystem::path>> named[] = {
      {"--verify", options.verify == "-" ? std::nullopt : options.verify},
      {"--replay", options.replay},
      {"--script", options.script},
      {"--record", options.record},
      {"--solve", options.solve},
      {"--wav", options.wav},
  };
  for (const auto& [option, path] : named) {
    if (!path) continue;
    if (const std::optional<std::string> why = notAFile(*path))
      return std::string(option) + " " + path->string() + ": " + *why;
  }
  return std::nullopt;
}

// What a game tells the splits, when they are asked for.
CourseWatch::Events splitsEvents(HoleSplits* splits) {
  CourseWatch::Events events;
  if (splits) events.holeEnded = [splits](const CourseRecord& course) { splits->holeEnded(course); };
  return events;
}

// What a headless game tells the splits and the ghost, when they are asked for.
CourseWatch::Events raceEvents(HoleSplits* splits, GhostRace* ghost) {
  CourseWatch::Events events = splitsEvents(splits);
  if (ghost) {
    events.holeEnded = [splits, ghost](const CourseRecord& course) {
      if (splits) splits->holeEnded(course);
      std::puts(ghost->holeEnded(course).c_str());
      std::fflush(stdout);
    };
  }
  return events;
}

// --verify: what a recording proves, as text or as one line of JSON.
// With --splits, a line a hole first, against the recording's own earlier
// holes: a verification writes nothing, the player's splits least of all.
int verify(const CommandLine& options) {
  VerifyLimits limits;
  if (options.maxEmulatedSeconds) limits.longestEmulated = *options.maxEmulatedSeconds * kSecond;
  const FileBytes read = readGivenFile(*options.verify, limits.largestRecording);
  HoleSplits splits(stdout, std::nullopt);
  const Verification verification =
      read.bytes ? verifyRecording(*read.bytes, limits, splitsEvents(options.splits ? &splits : nullptr))
                 : invalidRecording(read.error, "");
  const std::string shown = options.json ? verificationJson(verification) + "\n" : verificationText(verification);
  std::fputs(shown.c_str(), stdout);
  std::fflush(stdout);
  return verificationExitStatus(verification);
}

#ifdef QUIBROLL_HAVE_SDL
// What a window session starts from besides its options: a recording to
// watch, or an unfinished course to resume.
struct WindowStart {
  std::optional<std::string> error;                  // the session cannot start
  std::optional<std::filesystem::path> resumedFrom;  // the unfinished course's recording
  std::vector<DataFileImage> layDown;                // the files a resumed course starts from
  std::unique_ptr<ScratchFolder> scratch;            // --replay plays in a folder of its own
};

std::string emulatedText(Nanos t) {
  const long long s = t / kSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// --replay FILE: the recording is played in a scratch folder laid down from
// it, with its shots and dumps left out, and the times of its holes found by
// a replay headless first.
WindowStart startReplay(const CommandLine& options, WindowOptions& window) {
  WindowStart start;
  const FileBytes read = readGivenFile(options.replay->string(), VerifyLimits{}.largestRecording);
  if (!read.bytes) return WindowStart{read.error, {}, {}, {}};
  ParsedScript parsed = parseScript(*read.bytes);
  if (parsed.error) return WindowStart{scriptErrorText(*options.replay, *parsed.error), {}, {}, {}};
  const Verification proof = verifyRecording(*read.bytes);
  std::vector<std::string> refused;
  Script script = withoutWrites(std::move(*parsed.script), refused);
  for (const std::string& line : refused) printError("quibroll: the replay leaves out " + line);
  window.startOfDay = script.clock.value_or(kHeadlessStartOfDay);
  start.layDown = script.files;
  window.replay = std::move(script);
  window.playback = proof.holeStarts;
  start.scratch = std::make_unique<ScratchFolder>("quibroll-replay");
  return start;
}

// The course left unfinished when the window last closed, replayed to that
// moment: its recording without its closing quit (and without any shot or
// dump), from its own clock and files.
WindowStart startResume(const CommandLine& options, const RecordingsFolder& recordings, WindowOptions& window) {
  WindowStart start;
  // The course goes on from its own clock, whatever --clock says.
  const bool plain = !options.script && !options.record && !options.demo;
  const std::optional<std::filesystem::path> unfinished =
      options.noResume || !plain ? std::nullopt : recordings.unfinished();
  if (!unfinished) {
    if (options.resume)
      start.error = "quibroll: there is no unfinished course to resume in " + recordings.path().string();
    return start;
  }
  ParsedScript parsed = recordings.readRecording(*unfinished);
  if (parsed.error) {
    printError("quibroll: the unfinished course cannot be resumed: " + scriptErrorText(*unfinished, *parsed.error));
    recordings.markUnfinished(std::nullopt);
    return start;
  }
  std::vector<std::string> refused;
  Resumption resumption = resumptionOf(std::move(*parsed.script), refused);
  Script& script = resumption.script;
  const Nanos closed = resumption.at;
  window.startOfDay = script.clock.value_or(kHeadlessStartOfDay);
  window.resumeAt = closed;
  start.layDown = script.files;
  window.recordFiles = script.files;
  window.replay = std::move(script);
  start.resumedFrom = unfinished;
  std::fprintf(stderr, "quibroll: resuming the course left unfinished in %s, %s into the session\n",
               systemName(*unfinished).c_str(), emulatedText(closed).c_str());
  return start;
}
#endif

int play(const CommandLine& options, std::optional<Script> script) {
  const std::optional<Nanos> startOfDay = chosenStartOfDay(options, script);
  // A practice reads the data folder and never writes it, not even to make it.
  // A practice's recording plays its own hole unless --practice names another.
  const std::optional<PracticeHole> practice = options.practice ? options.practice
                                               : script         ? script->practice
                                                                : std::nullopt;
  if (practice && options.headless) {
    return runHeadlessPractice(*practice, std::move(*script), options.dataDirectory.value_or("."));
  }
  if (options.headless) {
    // A recording's data files are laid down before the run starts.
    const std::filesystem::path folder = dataDirectory(options);
    layDownDataFiles(folder, script->files);
    HeadlessPlatform platform(std::move(*script), options.wav.has_value());
    Pc pc(platform, PcSettings{startOfDay.value_or(kHeadlessStartOfDay), folder});
    // The sound is written however the run ends, up to its end.
    const auto writeSound = [&] {
      if (options.wav) writeWav(*options.wav, platform.tones(), pc.now(), options.speakerVolume());
    };
    // The splits are kept in the data folder the run plays in.
    HoleSplits splits(stdout, options.splits ? std::optional<SplitsFolder>(folder) : std::nullopt);
    std::optional<GhostRace> ghost;
    if (options.ghost) ghost.emplace(loadGhost(*options.ghost, folder));
    CourseWatch watch(pc, raceEvents(options.splits ? &splits : nullptr, ghost ? &*ghost : nullptr));
    try {
      watch.run();
    } catch (...) {
      writeSound();
      throw;
    }
    writeSound();
    return 0;
  }
#ifdef QUIBROLL_HAVE_SDL
  const std::filesystem::path dataFolder = options.dataDirectory.value_or(".");
  // A practice is neither recorded into recordings/ nor resumed: only --record keeps it.
  if (practice) {
    if (script) {
      printError("quibroll: a practice in the window is played by the player, not by --script (try --headless)");
      return kBadArguments;
    }
    WindowOptions window{std::nullopt, std::nullopt, std::nullopt};
    window.fullScreen = options.fullScreen;
    window.scale = options.scale;
    window.scaling = options.scaling;
    window.volume = options.speakerVolume();
    window.gamepads = options.gamepads;
    window.presentEveryFrame = options.presentEveryFrame;
    if (options.audioLatency) window.audioLatency = *options.audioLatency * kMillisecond;
    window.verbose = options.verbose;
    window.screenshotDirectory = dataFolder;
    practiseInWindow(*practice, std::move(window), dataFolder, options.record);
    return 0;
  }
  const RecordingsFolder recordings(dataFolder);
  // A script's data files are laid down before the session starts, so that
  // its recording starts from them.
  if (script && !script->files.empty()) layDownDataFiles(dataDirectory(options), script->files);
  WindowOptions window{startOfDay, options.record, std::move(script)};
  window.fullScreen = options.fullScreen;
  window.scale = options.scale;
  window.scaling = options.scaling;
  window.volume = options.speakerVolume();
  window.pauseWhenInactive = options.pauseWhenInactive;
  window.gamepads = options.gamepads;
  window.presentEveryFrame = options.presentEveryFrame;
  if (options.audioLatency) window.audioLatency = *options.audioLatency * kMillisecond;
  window.verbose = options.verbose;
  window.screenshotDirectory = dataFolder;
  WindowStart start = options.replay ? startReplay(options, window) : startResume(options, recordings, window);
  if (start.error) {
    printError(*start.error);
    return kBadArguments;
  }
  // The race is drawn over the window's picture: the ghost, the splits on
  // F9, the keys on F10 (at once in a playback and beside a ghost).
  RaceOverlay race(options.ghost ? std::optional<GhostRace>(loadGhost(*options.ghost, dataFolder)) : std::nullopt,
                   options.replay || options.ghost);
  window.race = &race;
  // Every session but a replay is recorded, into recordings/ unless --record names the file.
  // That one is given up, not the game, when it cannot be written.
  // The demo is not the player's session: it is neither recorded nor resumed.
  bool inRecordings = !options.replay && !options.record && !options.noRecord && !options.demo;
  if (inRecordings) {
    try {
      window.recordTo = recordings.newRecording(std::time(nullptr));
      window.recordingMayFail = true;
      window.recordingMade = true;
    } catch (const FatalError& error) {
      printError(std::string(error.what()) + "; the game goes on without a recording");
      inRecordings = false;
    }
  }
  if (window.recordTo && !start.resumedFrom) window.recordFiles = takeDataFiles(dataFolder);
  // Once a resumed course is the player's again, its new recording holds all
  // of it and supersedes the old one (kept when an earlier course of it
  // entered the best scores). Not recorded afresh, the old one stays, unmarked.
  bool recordingAfresh = false;
  if (start.resumedFrom) {
    window.resumed = [from = *start.resumedFrom, &recordingAfresh, &recordings] {
      std::fprintf(stderr, "quibroll: the course is resumed; the game is yours\n");
      if (!recordingAfresh) {
        recordings.markUnfinished(std::nullopt);
      } else if (from.filename() != RecordingsFolder::bestName(from).filename()) {
        std::error_code error;
        std::filesystem::remove(from, error);
      }
    };
  }
  SdlPlatform platform(std::move(window));
  windowOpened = true;
  // The folder is made once the window is open, so that a failure shows there.
  const std::filesystem::path pcFolder = start.scratch ? start.scratch->path() : dataDirectory(options);
  layDownDataFiles(pcFolder, start.layDown);
  Pc pc(platform, PcSettings{platform.startOfDay(), pcFolder});
  SessionRecorder* recorder = platform.recorder();
  inRecordings = inRecordings && recorder != nullptr;
  recordingAfresh = inRecordings;
  if (inRecordings) {
    recordings.prune(recorder->file());
    if (start.resumedFrom) recorder->note("resumed from " + start.resumedFrom->filename().string());
  }
  // While a course is under way the next start can resume it; a course that
  // entered the best scores keeps its recording for good.
  CourseWatch::Events events;
  if (inRecordings) {
    events.courseBegun = [&] { recordings.markUnfinished(recorder->file()); };
    events.courseOver = [&](const CourseRecord& course) {
      recordings.markUnfinished(std::nullopt);
      if (course.enteredBestScores) recorder->rename(RecordingsFolder::bestName(recorder->file()));
    };
  }
  // The player's own splits are kept in the data folder; a replay's or the demo's are not the player's.
  const bool ownSplits = !options.replay && !options.demo;
  HoleSplits splits(nullptr, ownSplits ? std::optional<SplitsFolder>(dataDirectory(options)) : std::nullopt);
  events.holeEnded = [&](const CourseRecord& course) {
    splits.holeEnded(course);
    race.holeEnded(course, splits.lastLine());
  };
  CourseWatch watch(pc, std::move(events));
  race.watch(watch);
  watch.run();
  return 0;
#else
  printError("this build of quibroll has no window; run it with --headless --script FILE");
  return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  if (parsed.error) {
    printError("quibroll: " + *parsed.error);
    std::fputs(usageHint().c_str(), stderr);
    return kBadArguments;
  }
  const CommandLine& options = *parsed.options;
  if (options.action == CommandLine::Action::Help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.action == CommandLine::Action::Version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  // What is not a file is refused before anything waits on it.
  if (const std::optional<std::string> problem = pathThatIsNoFile(options)) {
    printError("quibroll: " + *problem);
    return kBadArguments;
  }
  if (options.action == CommandLine::Action::Verify) {
    catchStopSignals();
    try {
      return verify(options);
    } catch (const RunEnded& end) {
      return end.status;
    } catch (const std::exception& error) {
      printError(std::string("quibroll: ") + error.what());
      return 1;
    }
  }

  if (options.solve) {
    catchStopSignals();
    try {
      return solveCommand(options);
    } catch (const RunEnded& end) {
      return end.status;
    } catch (const FatalError& error) {
      printError(error.what());
      return 1;
    }
  }

  // A bad script is reported before anything runs.
  std::optional<Script> script;
  if (options.script) {
    // A script is the player's own, of any length.
    const FileBytes bytes = readGivenFile(options.script->string(), std::numeric_limits<std::size_t>::max());
    if (!bytes.bytes) {
      printError(bytes.error);
      return kBadArguments;
    }
    ParsedScript read = parseScript(*bytes.bytes);
    if (read.error) {
      printError(scriptErrorText(*options.script, *read.error));
      return kBadArguments;
    }
    script = std::move(read.script);
  }
  // The demo is a script like any other, played in the window.
  if (options.demo) script = parseScript(demoCourse()).script;

  // Ctrl+C, a terminal closed or a plain kill end the run at its next host
  // call, with the files whole.
  catchStopSignals();
  try {
    // A window keeps the player's files where the system keeps them.
    return play(options.headless ? options : withPlayersFolder(options), std::move(script));
  } catch (const RunEnded& end) {
    if (!end.message.empty()) printError(end.message);
    return end.status;
  } catch (const FatalError& error) {
    reportFatal(error.what());
    return 1;
  } catch (const std::exception& error) {
    reportFatal(std::string("quibroll: ") + error.what());
    return 1;
  }
}
