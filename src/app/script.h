#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/practice_hole.h"
#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

// A session as a script, one command a line, '#' starting a comment:
//   key K       a key press at the current script time
//   wait D      the script time moves on by D (2.5s, 300ms, 18t)
//   at T [N]    the script time becomes T seconds from the start; with N, a
//               key there comes at the game's N-th host call at that time
//   clock HH:MM:SS[.hh]   the time of day at start (before every other command)
//   file NAME HEX|empty|absent   one of the game's four data files as the run
//               starts: its exact bytes in hexadecimal, an empty file, or no
//               file (before every other command but clock)
//   practice MAZE[,KEY]   a practice of one maze, not a course: the keys play
//               its hole from the moment it begins (before every other command
//               but clock and file)
//   shot FILE.png, dump FILE, quit
// An `at` with no command after it moves the script time and does nothing
// else: a recording marks the emulated time with one when a second of play
// has passed without a line.
// A recording's first line is the comment "# quibroll VERSION", naming the
// program that made it.
// A '#' begins a comment where a word begins, except as the key of `key #`,
// so that a recording can name that key too.
struct ScriptCommand {
  enum class Kind { Key, Shot, Dump, Quit };
  Kind kind = Kind::Key;
  Nanos at = 0;           // script time
  KeyPress key{};         // for Key
  std::string file;       // for Shot and Dump
  int line = 0;           // line number in the script, from 1
  std::int64_t call = 0;  // at that time, the host call it waits for (0: the first there is)
};

// A data file as the run starts: its bytes, or none when there is no such file.
struct DataFileImage {
  std::string name;  // one of the game's four file names
  std::optional<std::string> bytes;
  int line = 0;
};

struct Script {
  std::optional<std::string> version;  // from the header comment of a recording
  std::optional<Nanos> clock;          // time of day at start, in ns since midnight
  std::vector<DataFileImage> files;    // laid down before the run starts
  std::optional<PracticeHole> practice;  // a practice recording's hole
  std::vector<ScriptCommand> commands;
  // The script time its last line leaves: in a recording, the time of its
  // last key, mark or close.
  Nanos end = 0;
};

struct ScriptError {
  int line = 0;  // 0 when the file itself could not be read
  std::string message;
};

// Parses a whole script; a malformed line gives the first error instead.
// (Both outcomes are values: the caller reports the error and exits 2.)
struct ParsedScript {
  std::optional<Script> script;
  std::optional<ScriptError> error;
};
ParsedScript parseScript(std::string_view text);

// The command of each line that has one ("key", "at", ...), in order, for a
// caller that accepts only some commands.
std::vector<std::string_view> scriptCommandNames(std::string_view text);

// Reads and parses a script file.
ParsedScript readScript(const std::filesystem::path& file);

// An error as the user sees it: "FILE:LINE: message" ("FILE: message" for line 0).
std::string scriptErrorText(const std::filesystem::path& file, const ScriptError& error);

// "HH:MM:SS" or "HH:MM:SS.hh" as nanoseconds since midnight.
std::optional<Nanos> parseTimeOfDay(std::string_view text);

// The lines a recording writes, each ended by a line feed: "clock HH:MM:SS.hh"
// (the time cut to the hundredth), and for every key "at S.SSSSSSSSS" with its
// stamp (and its call, when it came after the first call at that time) and
// "key NAME". keyLines gives "" for a key that has no name.
std::string clockLine(Nanos timeOfDay);
std::string keyLines(const KeyPress& key);

// "# quibroll VERSION", the first line of a recording, and a data file's line.
std::string headerLine();
std::string fileLine(const DataFileImage& file);
// "practice MAZE[,KEY]", the line that makes a recording a practice's.
std::string practiceLine(const PracticeHole& hole);
// The comment --solve writes below the header of its scripts, so that a
// league keeps a run it solved apart from those played by hand.
inline constexpr std::string_view kSolverMark = "# written by quibroll --solve";

// The game's four data files, the only names a `file` line may give.
bool isDataFileName(std::string_view name);
inline constexpr std::string_view kDataFileNames[] = {"QUIBROLL.DAT", "QUIBSPED.DAT", "QUIBFLKR.DAT", "TEMPQUIB.DAT"};
// A file line holds at most this many bytes: the game's files are a few
// dozen bytes, and a recording is untrusted.
inline constexpr std::size_t kLargestDataFile = 64 * 1024;

}  // namespace quib
