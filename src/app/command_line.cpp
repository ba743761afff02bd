/*
 * Turns the words of the command line into either a filled set of options or one message saying
 * what is wrong with them. A single pass sorts each word by the name tables, collects the value of
 * a valued option and stores it, stopping at the first mistake. The names seen are remembered,
 * because the rules on which options go together are checked after the pass, when the order of the
 * words no longer matters. Those rules run in a fixed sequence, and later ones lean on what
 * earlier ones have refused. The rest supplies the start time a run should use and the help,
 * version and hint texts.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "app/version.h"

namespace quib {

namespace {

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// A refusal carries no options at all, so whatever was filled in before the mistake never reaches
// the caller.
ParsedCommandLine bad(std::string message) { return ParsedCommandLine{std::nullopt, std::move(message)}; }

// Being listed here makes a name accepted, but its effect comes from the chain of ifs in
// parseCommandLine. A flag added here alone would be taken without a word and do nothing. --help
// and --version are missing because they are answered before this table is looked at.
constexpr std::array<std::string_view, 12> kFlags{"--headless",   "--fullscreen", "--mute",   "--pause-when-inactive",
                                                  "--no-gamepad", "--json",       "--splits", "--no-record",
                                                  "--no-resume",  "--resume",     "--demo",   "--verbose"};
// A name added here also needs a branch in take(), whose last lines return true for a name they do
// not know, so the value would be dropped silently. It needs one in wanted() too, unless "a file
// name" describes its value.
constexpr std::array<std::string_view, 16> kValued{"--script",
                                                   "--clock",
                                                   "--record",
                                                   "--wav",
                                                   "--data-dir",
                                                   "--scale",
                                                   "--scaling",
                                                   "--volume",
                                                   "--verify",
                                                   "--replay",
                                                   "--max-emulated-seconds",
                                                   "--solve",
                                                   "--present",
                                                   "--audio-latency",
                                                   "--ghost",
                                                   "--practice"};
// Used just to pick the wording when a value is empty: "--wav=" is told that it needs a file name,
// while "--volume=" is told what it takes, with '' quoted back.
constexpr std::array<std::string_view, 7> kPaths{"--script", "--record", "--wav",  "--data-dir",
                                                 "--verify", "--replay", "--solve"};
// What goes with --verify; it runs nothing else.
constexpr std::array<std::string_view, 4> kWithVerify{"--verify", "--json", "--max-emulated-seconds", "--splits"};
// The options a headless run has no use for.
constexpr std::array<std::string_view, 12> kWindowOnly{
    "--record", "--fullscreen", "--scale",  "--scaling", "--pause-when-inactive", "--no-gamepad",
    "--replay", "--no-resume",  "--resume", "--present", "--audio-latency",       "--verbose"};

// Compares whole names, case included, so an abbreviation such as "--head" matches nothing.
bool among(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What the option's value must be, as its messages say it.
std::string wanted(std::string_view name) {
  if (name == "--clock") return "a time of day, HH:MM:SS or HH:MM:SS.hh";
  // The limit comes from the same constant take() checks against, so message and check cannot
  // drift apart. The same holds for the audio latency and the verification time.
  if (name == "--scale") return "a whole number from 1 to " + std::to_string(kLargestScale);
  if (name == "--volume") return "a whole number from 0 to 100";
  if (name == "--scaling") return "sharp, integer or nearest";
  if (name == "--present") return "refresh or every-frame";
  if (name == "--audio-latency") {
    return "a whole number of milliseconds from 1 to " + std::to_string(kLargestAudioLatency);
  }
  if (name == "--data-dir") return "a folder name";
  if (name == "--practice") return "a maze from 1 to 12 and, if wanted, a start key: 6 or 12,F";
  if (name == "--ghost") return "a recording or script, best or par";
  if (name == "--verify") return "a file name, or - for the standard input";
  if (name == "--max-emulated-seconds")
    return "a whole number of seconds from 1 to " + std::to_string(kLongestVerification);
  // Reached by --script, --record, --wav, --replay and --solve. The text must read well both after
  // "needs" and after "takes", since parseCommandLine builds its messages both ways.
  return "a file name";
}

std::optional<Scaling> scalingNamed(std::string_view name) {
  if (name == "sharp") return Scaling::Sharp;
  if (name == "integer") return Scaling::Integer;
  if (name == "nearest") return Scaling::Nearest;
  return std::nullopt;
}

// Takes the value of a valued option; false when it is not one the option takes.
bool take(CommandLine& options, std::string_view name, std::string_view value) {
  if (name == "--clock") {
    // A value that does not parse leaves the member empty, and that emptiness is the answer.
    // Overwriting it does no harm, because parseCommandLine then gives up the options and returns
    // just the message.
    options.clock = parseTimeOfDay(value);
    return options.clock.has_value();
  }
  if (name == "--scale") {
    options.scale = wholeNumber(value, 1, kLargestScale);
    return options.scale.has_value();
  }
  if (name == "--volume") {
    // Goes through a local so that the number is looked into only once it is known to exist; a
    // refused value leaves the volume as it was.
    const std::optional<int> volume = wholeNumber(value, 0, 100);
    if (!volume) return false;
    options.volume = *volume;
    return true;
  }
  if (name == "--scaling") {
    const std::optional<Scaling> scaling = scalingNamed(value);
    if (!scaling) return false;
    options.scaling = *scaling;
    return true;
  }
  if (name == "--max-emulated-seconds") {
    options.maxEmulatedSeconds = wholeNumber(value, 1, kLongestVerification);
    return options.maxEmulatedSeconds.has_value();
  }
  if (name == "--present") {
    if (value != "refresh" && value != "every-frame") return false;
    // Only two words get past the check above, so comparing with one of them settles the choice.
    options.presentEveryFrame = value == "every-frame";
    return true;
  }
  if (name == "--audio-latency") {
    options.audioLatency = wholeNumber(value, 1, kLargestAudioLatency);
    return options.audioLatency.has_value();
  }
  if (name == "--practice") {
    options.practice = parsePracticeHole(value);
    return options.practice.has_value();
  }
  // From here on the values are free text, and being empty is the one thing that can be wrong with
  // them. Whether a file or folder exists is not looked at here.
  if (value.empty()) return false;
  if (name == "--verify") {
    // Kept as text, not as a path, and "-" gets no special treatment here: it is passed on like a
    // file name for the code that opens it to tell apart.
    options.verify = std::string(value);
    return true;
  }
  if (name == "--ghost") {
    // May be one of the words best and par or the name of a file; the text is stored undecided.
    options.ghost = std::string(value);
    return true;
  }
  // The name has already been found in kValued and the branches above have returned, so exactly
  // one of the six comparisons below holds.
  const std::filesystem::path path(value);
  if (name == "--replay") options.replay = path;
  if (name == "--script") options.script = path;
  if (name == "--record") options.record = path;
  if (name == "--wav") options.wav = path;
  if (name == "--data-dir") options.dataDirectory = path;
  if (name == "--solve") options.solve = path;
  return true;
}

}  // namespace

// Reads a decimal number that must fill the whole text and lie within the bounds, both included.
// With bounds 0 and 100, "100" gives 100 and "007" gives 7; "101" is read and then refused by the
// range.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports an error for an empty text, for a leading space or plus sign, and for a
  // number too large for int. It is content to stop early, though: for "5x" it reads 5 and leaves
  // end at the x, which the second test catches.
  if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// The arguments must come without the program's own name, since the first one is parsed like the
// rest and a bare word is refused as unexpected.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine options;
  // Names as they were typed, without values, in order. They serve to find repeats and, after the
  // loop, to tell an option that was given from one left at its default. The views point into the
  // arguments' text, which has to last for the call.
  std::vector<std::string_view> given;
  // The index also moves on inside the loop, when an option takes the following argument as its
  // value.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    std::optional<std::string_view> value;
    // Splits at the first equals sign, so "--wav=a=b.wav" has the value "a=b.wav". "--wav=" has an
    // empty value, which is not the same as having none: the next argument is then left alone. A
    // word without the two dashes stays whole, so that the message quotes it as typed.
    if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "--help" || name == "--version") {
      if (value) return bad(std::string(name) + " takes no value");
      // Starts from fresh options, dropping those read so far, and the words after it are not
      // looked at. A mistake before it still wins: "--bogus --help" is an error, "--help --bogus"
      // shows the help.
      CommandLine answer;
      answer.action = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
      return ParsedCommandLine{answer, std::nullopt};
    }
    // The solver's settings have their own parser, so they skip the tables and take(). They are
    // still noted in given, which lets the check after the loop refuse them when --solve is
    // absent.
    if (isSolveOption(name)) {
      if (among(name, given)) return bad(std::string(name) + " given twice");
      given.push_back(name);
      if (!value) {
        if (i + 1 == arguments.size()) return bad(std::string(name) + " needs a value");
        value = arguments[++i];
      }
      // An empty result means the value was taken; otherwise it holds the finished message.
      if (auto error = takeSolveOption(options.solving, name, *value)) return bad(std::move(*error));
      continue;
    }
    const bool flag = among(name, kFlags);
    if (!flag && !among(name, kValued)) {
      // The leading dash only chooses the wording: "-x" is an unknown option, "x" an unexpected
      // argument. Both end the parse.
      if (name.starts_with("-")) return bad("unknown option " + quoted(name));
      return bad("unexpected argument " + quoted(name));
    }
    // Compared after the split, so "--scale 2 --scale=3" counts as a repeat although the two are
    // written differently. Refusing it avoids having to say which one would win.
    if (among(name, given)) return bad(std::string(name) + " given twice");
    given.push_back(name);
    if (flag) {
      // Even an empty value is refused, so "--mute=" is an error.
      if (value) return bad(std::string(name) + " takes no value");
      if (name == "--headless") options.headless = true;
      if (name == "--fullscreen") options.fullScreen = true;
      if (name == "--mute") options.mute = true;
      if (name == "--pause-when-inactive") options.pauseWhenInactive = true;
      // The one flag here that switches a member off; the others set theirs to true.
      if (name == "--no-gamepad") options.gamepads = false;
      if (name == "--json") options.json = true;
      if (name == "--splits") options.splits = true;
      if (name == "--no-record") options.noRecord = true;
      if (name == "--no-resume") options.noResume = true;
      if (name == "--resume") options.resume = true;
      if (name == "--demo") options.demo = true;
      if (name == "--verbose") options.verbose = true;
      continue;
    }
    if (!value) {
      if (i + 1 == arguments.size()) return bad(std::string(name) + " needs " + wanted(name));
      // The next argument is taken whatever it looks like. That lets "--verify -" work and lets
      // "--volume -5" reach the range check, but it also means that "--script --mute" names a
      // script called "--mute".
      value = arguments[++i];
    }
    if (!take(options, name, *value)) {
      // An empty name is a missing one; any other bad value is quoted back.
      if (value->empty() && among(name, kPaths)) return bad(std::string(name) + " needs " + wanted(name));
      return bad(std::string(name) + " takes " + wanted(name) + ", not " + quoted(*value));
    }
  }
  // Checked before the other rules and returns in either case, so the ones below may take it that
  // there is no --verify. Working from a list of what is allowed means a new option is refused
  // here until it is added to kWithVerify.
  if (options.verify) {
    for (const std::string_view name : given) {
      if (!among(name, kWithVerify))
        return bad("--verify takes only --json, --max-emulated-seconds and --splits, not " + std::string(name));
    }
    options.action = CommandLine::Action::Verify;
    return ParsedCommandLine{options, std::nullopt};
  }
  for (const std::string_view name : {"--json", "--max-emulated-seconds"}) {
    if (among(name, given)) return bad(std::string(name) + " works only with --verify FILE");
  }
  // The loop follows this list and not the order typed, so with several of them given the message
  // names the one that comes first here.
  if (options.replay) {
    for (const std::string_view name : {"--script", "--record", "--headless", "--resume", "--clock"}) {
      if (among(name, given))
        return bad("--replay FILE plays the recording as it is: it takes no " + std::string(name));
    }
  }
  if (options.noRecord && options.record) return bad("--no-record and --record FILE contradict each other");
  if (options.resume && options.noResume) return bad("--resume and --no-resume contradict each other");
  // Resuming and a script would both decide what is played, and a recording file of one's own is
  // refused along with them. --headless needs no mention, as it cannot do without a script.
  if (options.resume && (options.script || options.record)) {
    return bad("--resume goes on with the unfinished course: it takes no --script or --record");
  }
  // Walks the names because these settings live inside options.solving, where a default cannot be
  // told from a value that was given.
  for (const std::string_view name : given) {
    if (isSolveOption(name) && !options.solve) return bad(std::string(name) + " works only with --solve FILE");
  }
  if (options.solve && (options.headless || options.script || options.record || options.demo)) {
    return bad("--solve runs by itself, without --headless, --script, --record or --demo");
  }
  // --solve is missing from this list because the rule before it has already refused the two
  // together.
  if (options.demo && (options.headless || options.script || options.record || options.replay || options.resume)) {
    return bad("--demo plays its own script in a window, without --headless, --script, --record, --replay or --resume");
  }
  // --headless, --script and --record are left out on purpose: the usage text offers a practice
  // played from a script without a window.
  if (options.practice &&
      (options.replay || options.resume || options.demo || options.solve || options.splits || options.wav)) {
    return bad("--practice plays one maze by itself, without --replay, --resume, --demo, --solve, --splits or --wav");
  }
  // Stands after the rules for --solve and --demo, so that "--demo --headless" is told that the
  // two do not mix and not that a script is needed.
  if (options.headless && !options.script) return bad("--headless needs --script FILE");
  if (options.headless) {
    for (const std::string_view name : kWindowOnly) {
      if (among(name, given)) return bad(std::string(name) + " works only in a window, not with --headless");
    }
  }
  // A headless run without a script has been refused by now, so a WAV file that gets past this
  // line always has a script to go with it.
  if (options.wav && !options.headless) return bad("--wav works only with --headless");
  if (options.ghost && options.solve) return bad("--ghost races a game that is played, not one that is solved");
  // A verification has returned long before this, which is why testing for --headless is enough
  // although the message names both.
  if (options.splits && !options.headless) return bad("--splits works only with --headless or --verify FILE");
  return ParsedCommandLine{options, std::nullopt};
}

// The command line wins over the script's own clock line, so a recording can be run at another
// time of day without editing it.
std::optional<Nanos> chosenStartOfDay(const CommandLine& options, const std::optional<Script>& script) {
  if (options.clock) return options.clock;
  // A script without a clock line passes its empty value on. As with no script at all, the caller
  // then has to choose the time; the usage text promises the wall clock in a window and 12:00:00
  // headless.
  if (script) return script->clock;
  return std::nullopt;
}

// One long literal with the limits and defaults typed in by hand, such as the scale from 1 to 8,
// whereas wanted() builds its messages from the constants. Changing a constant, or adding a name
// to the tables above, means changing this text as well.
std::string usageText() {
  return "Usage: quibroll [OPTION]...\n"
         "       quibroll --headless --script FILE [--clock HH:MM:SS[.hh]] [--wav FILE]\n"
         "                [--volume N] [--mute] [--data-dir DIR] [--splits] [--ghost WHAT]\n"
         "       quibroll [--headless --script FILE] --practice MAZE[,KEY]\n"
         "       quibroll --verify FILE [--json] [--max-emulated-seconds N] [--splits]\n"
         "       quibroll --solve FILE [--clock HH:MM:SS[.hh]] [--holes N] [--course 6|12]\n"
         "                [--seconds S] [--jobs J] [--initials XYZ] [--start-key E|D|S|F]\n"
         "                [--beam W]\n"
         "       quibroll --demo\n"
         "       quibroll --help | --version\n"
         "\n"
         "Plays QuibRoll in a window. The settings and best scores are kept in the\n"
         "current directory, or in the folder given by --data-dir. In the window F12\n"
         "saves a screenshot there, Alt+Enter or F11 toggles full screen, F9 shows\n"
         "the splits against your bests and F10 the last keys with their times.\n"
         "\n"
         "  --data-dir DIR         keep the game's four files and the screenshots in DIR\n"
         "                         (created if missing) instead of the current directory\n"
         "  --fullscreen           start in full screen\n"
         "  --scale N              open the window at N times 320 x 240, N from 1 to 8\n"
         "                         (default: the largest that fits the desktop)\n"
         "  --scaling MODE         how the picture fills the window: sharp (default:\n"
         "                         whole-number scaling, then smooth to the 4:3 frame),\n"
         "                         integer (whole-number blocks of 4:3 shape, within 5 %,\n"
         "                         letter-boxed; sharp in windows too small for them)\n"
         "                         or nearest (nearest pixel, 4:3 frame)\n"
         "  --present WHEN         refresh (default: a changed picture at each refresh of\n"
         "                         the display) or every-frame (each of the game's 70\n"
         "                         frames a second at once, for displays of variable\n"
         "                         refresh)\n"
         "  --volume N             the speaker's loudness, 0 to 100 (default 100)\n"
         "  --mute                 keep the speaker silent; the game runs as ever\n"
         "  --audio-latency MS     sound each tone MS milliseconds after the game asks\n"
         "                         for it (default: the least the device allows)\n"
         "  --verbose              say at start how the sound and the display are driven,\n"
         "                         and at the end how long pictures waited for the display\n"
         "  --pause-when-inactive  stop the whole game, hole clock and all, while the\n"
         "                         window is minimised or has lost the focus\n"
         "  --no-gamepad           leave the gamepads alone (by default every one\n"
         "                         plugged in plays: see the README for its buttons)\n"
         "  --clock HH:MM:SS[.hh]  the time of day at start (default: the wall clock in\n"
         "                         a window, 12:00:00 headless; overrides a script's\n"
         "                         clock line)\n"
         "  --record FILE          write the session as a script (window only), instead\n"
         "                         of into recordings/ in the data folder\n"
         "  --no-record            keep no recording of the session\n"
         "  --no-resume            start afresh although a course was left unfinished\n"
         "                         (by default the next start resumes it)\n"
         "  --resume               resume the unfinished course; an error when there is none\n"
         "  --replay FILE          watch a recording in the window: Space pauses, + and -\n"
         "                         change the speed (1x to 16x), . steps one frame while\n"
         "                         paused, N skips to the next hole\n"
         "  --verify FILE          replay a recording headless (FILE - reads the standard\n"
         "                         input) and say what it proves; exit status 0 for a\n"
         "                         finished course, 1 for one that ends early or does not\n"
         "                         replay, 2 for a file that is not a recording\n"
         "  --json                 with --verify: one line of JSON\n"
         "  --splits               headless or with --verify: a line a hole on the\n"
         "                         standard output, \"split hole=N maze=M ...\"; headless\n"
         "                         against your bests, kept in quibroll-splits.txt in\n"
         "                         the data folder; --verify against the recording's\n"
         "                         own earlier holes, and writes nothing\n"
         "  --ghost WHAT           race a ghost: a recording or script, best (your fastest\n"
         "                         course in recordings/) or par (the solver's best line\n"
         "                         of each maze); in a window its pusher and ball are\n"
         "                         drawn as outlines, headless a line a hole says \"ghost\n"
         "                         hole=N ... result=ahead|behind|level by=S\"\n"
         "  --max-emulated-seconds N  with --verify: replay at most N s of emulated time\n"
         "                         (default 14400)\n"
         "  --script FILE          play the keys and commands of a script, such as a\n"
         "                         recording; in a window it replays them\n"
         "  --headless             run without a window, in emulated time, as fast as\n"
         "                         the processor allows (needs --script)\n"
         "  --wav FILE             write what the speaker plays as a WAV file, mono,\n"
         "                         16-bit, 48000 Hz (headless only)\n"
         "  --solve FILE           play a course automatically and write a script that\n"
         "                         wins its holes (and, for a whole course, enters the\n"
         "                         initials); --holes N wins only the first N, --course\n"
         "                         6 or 12 holes (default 6), --seconds S of search a\n"
         "                         hole (default 5), --jobs J threads (default 1),\n"
         "                         --initials XYZ (default SOL), --start-key K the first\n"
         "                         hole's start key, --beam W the widest beam (default\n"
         "                         2048; a search it ends finds the same keys anywhere)\n"
         "  --demo                 watch a solved course in a window\n"
         "  --practice MAZE[,KEY]  play maze MAZE (1-12) as a hole, again and again,\n"
         "                         starting with KEY (E, D, S or F; default: the key the\n"
         "                         game draws) on a PC of its own: the data folder's\n"
         "                         files are read, never written. In the window\n"
         "                         Backspace held rewinds, F10 pauses (then Backspace\n"
         "                         steps back a frame, Tab on), F9 starts again, F1-F4\n"
         "                         keep the moment in a slot, F5-F8 take it back,\n"
         "                         Home and End go on to the next maze or start key.\n"
         "                         Headless, the script's times count from the hole's\n"
         "                         start and one line tells how the hole ended\n"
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
         "  file NAME HEX|empty|absent  one of the four data files as the run starts\n"
         "                 (before every command but clock)\n"
         "  shot FILE.png  a picture of the screen\n"
         "  dump FILE      the screen as text\n"
         "  practice MAZE[,KEY]  a practice's recording (before every command but\n"
         "                 clock and file): the keys play that maze's hole\n"
         "  quit           end the run\n"
         "\n"
         "Exit status: 0 when the game or the script ends, 1 on a fatal error, 2 for a\n"
         "bad command line or script, 3 when emulated time stood still in a headless run,\n"
         "128 + N when signal N (SIGINT, SIGTERM or SIGHUP) ended the run.\n";
}

std::string versionText() { return "quibroll " + std::string(kVersion) + "\n"; }

// Ends its own line, unlike the messages passed to bad() in this code, which carry neither a
// newline nor the program's name.
std::string usageHint() { return "Try 'quibroll --help' for more information.\n"; }

}  // namespace quib
