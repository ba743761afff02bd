/*
 * Turns the program's arguments into a checked set of options, or into one error message, and
 * supplies the fixed texts for help, version and the hint. Parsing is a single pass from left to
 * right that stops at the first problem, or at a request for help or version. Rules that involve
 * two options wait until the pass is over, so options may come in any order. The start time is
 * settled separately, because a script's own clock can be consulted only once the script has been
 * read.
 */
#include "platform/headless/command_line.h"

namespace quib {

namespace {

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// An error result has no options and a message; the successful returns below have options and no
// message.
ParsedCommandLine bad(std::string message) { return ParsedCommandLine{std::nullopt, std::move(message)}; }

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    // Stays empty unless the value is attached with an equals sign, which lets the code below tell
    // "--script=" (an empty value) from "--script" (value in the next argument).
    std::optional<std::string_view> value;
    // Only the first equals sign splits, so "--script=a=b" gives the name "--script" and the value
    // "a=b". Words without two leading dashes are not split, and "-x=1" is reported whole as an
    // unknown option.
    if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "--help" || name == "--version" || name == "--headless") {
      if (value) return bad(std::string(name) + " takes no value");
      if (name != "--headless") {
        // A fresh object drops the options read so far, and returning here leaves later arguments
        // unchecked: "--help --bogus" shows help, while "--bogus --help" reports the unknown
        // option.
        CommandLine answer;
        answer.action = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
        return ParsedCommandLine{answer, std::nullopt};
      }
      if (options.headless) return bad("--headless given twice");
      options.headless = true;
      continue;
    }
    // This test must come before the value is fetched, or an unknown option at the end of the line
    // would be reported as lacking a value.
    if (name != "--script" && name != "--clock" && name != "--record") {
      if (name.starts_with("-")) return bad("unknown option " + quoted(name));
      return bad("unexpected argument " + quoted(name));
    }
    if (!value) {
      if (i + 1 == arguments.size()) {
        return bad(std::string(name) + (name == "--clock" ? " needs a time of day, HH:MM:SS or HH:MM:SS.hh"
                                                          : " needs a file name"));
      }
      // Advancing i consumes the next argument so that the loop does not read it as an option. It
      // is taken whatever it looks like: "--script --headless" names a script file called
      // "--headless".
      value = arguments[++i];
    }
    if (name == "--clock") {
      // Tested before the assignment below, which would overwrite the first time.
      if (options.clock) return bad("--clock given twice");
      options.clock = parseTimeOfDay(*value);
      if (!options.clock) return bad("--clock takes a time of day, HH:MM:SS or HH:MM:SS.hh, not " + quoted(*value));
      continue;
    }
    // Catches both "--record=" and an empty argument after "--record".
    if (value->empty()) return bad(std::string(name) + " needs a file name");
    // A reference to the chosen member, so the check for a repeat and the assignment serve both
    // file options.
    auto& file = name == "--script" ? options.script : options.record;
    if (file) return bad(std::string(name) + " given twice");
    file = std::filesystem::path(*value);
  }
  // With both faults present, as in "--headless --record f", the lack of a script is the one
  // reported.
  if (options.headless && !options.script) return bad("--headless needs --script FILE");
  if (options.headless && options.record) return bad("--record works only in a window, not with --headless");
  return ParsedCommandLine{options, std::nullopt};
}

// The command line wins over the script. An empty result leaves the choice of start time to the
// caller.
std::optional<Nanos> chosenStartOfDay(const CommandLine& options, const std::optional<Script>& script) {
  if (options.clock) return options.clock;
  if (script) return script->clock;
  return std::nullopt;
}

std::string usageText() {
  return "Usage: quibroll [--clock HH:MM:SS[.hh]] [--script FILE] [--record FILE]\n"
         "       quibroll --headless --script FILE [--clock HH:MM:SS[.hh]]\n"
         "       quibroll --help | --version\n"
         "\n"
         "Plays QuibRoll in a window. The settings and best scores are kept in the\n"
         "current directory.\n"
         "\n"
         "  --headless             run without a window, in emulated time, as fast as\n"
         "                         the processor allows (needs --script)\n"
         "  --script FILE          play the keys and commands of a script, such as a\n"
         "                         recording; in a window it replays them\n"
         "  --clock HH:MM:SS[.hh]  the time of day at start (default: the wall clock in\n"
         "                         a window, 12:00:00 headless; overrides a script's\n"
         "                         clock line)\n"
         "  --record FILE          write the session as a script (window only)\n"
         "  --help                 show this help and exit\n"
         "  --version              show the version and exit\n"
         "\n"
         "A script has one command a line; '#' starts a comment:\n"
         "  key K          a key press: a printable character, Space, Up, Down, Left,\n"
         "                 Right, PgUp, PgDn, Home, End, Ins, Del, Enter, Esc,\n"
         "                 Backspace, Tab, F1 to F10\n"
         "  wait D         move the script time on by D: 2.5s, 300ms, 18t (ticks)\n"
         "  at T           set the script time to T seconds from the start\n"
         "  clock HH:MM:SS[.hh]  the time of day at start (before every other command)\n"
         "  shot FILE.png  a picture of the screen\n"
         "  dump FILE      the screen as text\n"
         "  quit           end the run\n"
         "\n"
         "Exit status: 0 when the game or the script ends, 1 on a fatal error, 2 for a\n"
         "bad command line or script, 3 when emulated time stood still in a headless run.\n";
}

std::string versionText() { return std::string("quibroll ") + QUIBROLL_VERSION + "\n"; }

std::string usageHint() { return "Try 'quibroll --help' for more information.\n"; }

}  // namespace quib
