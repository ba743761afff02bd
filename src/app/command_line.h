#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/practice_hole.h"
#include "app/script.h"
#include "app/solve_options.h"
#include "app/window_scaling.h"
#include "host/time.h"

namespace quib {

// What the command line asks for.
struct CommandLine {
  enum class Action { Play, Help, Version, Verify };
  Action action = Action::Play;
  bool headless = false;                               // --headless
  std::optional<std::filesystem::path> script;         // --script FILE
  std::optional<Nanos> clock;                          // --clock HH:MM:SS[.hh], since midnight
  std::optional<std::filesystem::path> record;         // --record FILE
  std::optional<std::filesystem::path> wav;            // --wav FILE (headless)
  std::optional<std::filesystem::path> dataDirectory;  // --data-dir DIR; the current directory when absent
  bool fullScreen = false;                             // --fullscreen
  std::optional<int> scale;                            // --scale N: the first window is N x (320 x 240)
  Scaling scaling = Scaling::Sharp;                    // --scaling sharp|integer|nearest
  int volume = 100;                                    // --volume 0-100
  bool mute = false;                                   // --mute
  bool pauseWhenInactive = false;                      // --pause-when-inactive
  bool gamepads = true;                                // false with --no-gamepad
  std::optional<std::string> verify;                   // --verify FILE ("-": standard input)
  bool json = false;                                   // --json (with --verify)
  bool splits = false;                                 // --splits (headless or with --verify)
  std::optional<std::string> ghost;                    // --ghost FILE|best|par (headless or in a window)
  std::optional<int> maxEmulatedSeconds;               // --max-emulated-seconds N (with --verify)
  std::optional<std::filesystem::path> replay;         // --replay FILE: watch it with playback keys
  bool noRecord = false;                               // --no-record: no recording in recordings/
  bool noResume = false;                               // --no-resume: leave an unfinished course be
  bool resume = false;                                 // --resume: an unfinished course must be there
  std::optional<std::filesystem::path> solve;          // --solve FILE: write a script that wins a course
  SolveOptions solving;                                // --holes, --course, --seconds, --jobs, --initials, --start-key
  bool demo = false;                                   // --demo: a window plays a solved course
  bool presentEveryFrame = false;                      // --present every-frame (else refresh)
  std::optional<int> audioLatency;                     // --audio-latency MS
  bool verbose = false;                                // --verbose
  std::optional<PracticeHole> practice;                // --practice MAZE[,KEY]

  // The speaker's loudness from 0 to 100, with --mute taken into account.
  int speakerVolume() const { return mute ? 0 : volume; }
};

// The bounds of --scale, --max-emulated-seconds and --audio-latency.
constexpr int kLargestScale = 8;
constexpr int kLongestVerification = 86400;
constexpr int kLargestAudioLatency = 500;

// A bad command line gives a one-line message instead.
struct ParsedCommandLine {
  std::optional<CommandLine> options;
  std::optional<std::string> error;
};

// The arguments after the program name. --help and --version answer at
// once, whatever follows them.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The whole of `text` as a number from `lowest` to `highest`; nothing otherwise.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest);

// The time of day at start: --clock, else the script's clock line. None
// leaves the choice to the platform (a window takes the wall clock).
std::optional<Nanos> chosenStartOfDay(const CommandLine& options, const std::optional<Script>& script);

// A headless run starts at noon unless told otherwise, so that runs repeat.
constexpr Nanos kHeadlessStartOfDay = 12 * 3600 * kSecond;

std::string usageText();
std::string versionText();
// The line printed under a bad command line's message.
std::string usageHint();

}  // namespace quib
