// The command line, the choice of platform, and the one place where a run's
// end or a fatal error becomes the exit status.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/script.h"
#include "app/stop_signals.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/wav_file.h"
#ifdef QUIBROLL_HAVE_SDL
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_platform.h"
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
  if (!options.dataDirectory) return ".";
  const std::filesystem::path& folder = *options.dataDirectory;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FatalError("quibroll: cannot make the data folder " + folder.string() + ": " + error.message());
  return folder;
}

int play(const CommandLine& options, std::optional<Script> script) {
  const std::optional<Nanos> startOfDay = chosenStartOfDay(options, script);
  if (options.headless) {
    HeadlessPlatform platform(std::move(*script), options.wav.has_value());
    Pc pc(platform, PcSettings{startOfDay.value_or(kHeadlessStartOfDay), dataDirectory(options)});
    // The sound is written however the run ends, up to its end.
    const auto writeSound = [&] {
      if (options.wav) writeWav(*options.wav, platform.tones(), pc.now(), options.speakerVolume());
    };
    try {
      runQuibRoll(pc);
    } catch (...) {
      writeSound();
      throw;
    }
    writeSound();
    return 0;
  }
#ifdef QUIBROLL_HAVE_SDL
  WindowOptions window{startOfDay, options.record, std::move(script)};
  window.fullScreen = options.fullScreen;
  window.scale = options.scale;
  window.scaling = options.scaling;
  window.volume = options.speakerVolume();
  window.pauseWhenInactive = options.pauseWhenInactive;
  window.gamepads = options.gamepads;
  window.screenshotDirectory = options.dataDirectory.value_or(".");
  SdlPlatform platform(std::move(window));
  windowOpened = true;
  // The folder is made once the window is open, so that a failure shows there.
  Pc pc(platform, PcSettings{platform.startOfDay(), dataDirectory(options)});
  runQuibRoll(pc);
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

  // A bad script is reported before anything runs.
  std::optional<Script> script;
  if (options.script) {
    ParsedScript read = readScript(*options.script);
    if (read.error) {
      printError(scriptErrorText(*options.script, *read.error));
      return kBadArguments;
    }
    script = std::move(read.script);
  }

  // Ctrl+C, a terminal closed or a plain kill end the run at its next host
  // call, with the files whole.
  catchStopSignals();
  try {
    return play(options, std::move(script));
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
