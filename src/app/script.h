#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

// A session as a script, one command a line, '#' starting a comment:
//   key K       a key press at the current script time
//   wait D      the script time moves on by D (2.5s, 300ms, 18t)
//   at T        the script time becomes T seconds from the start
//   clock HH:MM:SS[.hh]   the time of day at start (before every other command)
//   shot FILE.png, dump FILE, quit
// A '#' begins a comment where a word begins, except as the key of `key #`,
// so that a recording can name that key too.
struct ScriptCommand {
  enum class Kind { Key, Shot, Dump, Quit };
  Kind kind = Kind::Key;
  Nanos at = 0;      // script time
  KeyPress key{};    // for Key
  std::string file;  // for Shot and Dump
  int line = 0;      // line number in the script, from 1
};

struct Script {
  std::optional<Nanos> clock;  // time of day at start, in ns since midnight
  std::vector<ScriptCommand> commands;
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

// Reads and parses a script file.
ParsedScript readScript(const std::filesystem::path& file);

// An error as the user sees it: "FILE:LINE: message" ("FILE: message" for line 0).
std::string scriptErrorText(const std::filesystem::path& file, const ScriptError& error);

// "HH:MM:SS" or "HH:MM:SS.hh" as nanoseconds since midnight.
std::optional<Nanos> parseTimeOfDay(std::string_view text);

// The lines a recording writes, each ended by a line feed: "clock HH:MM:SS.hh"
// (the time cut to the hundredth), and for every key "at S.SSSSSSSSS" with its
// stamp and "key NAME". keyLines gives "" for a key that has no name.
std::string clockLine(Nanos timeOfDay);
std::string keyLines(const KeyPress& key);

}  // namespace quib
