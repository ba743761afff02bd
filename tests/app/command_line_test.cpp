/*
 * Checks how lists of words become the game's start options or one error line, which start time
 * wins when both a command line and a script give one, and what the help and version texts
 * contain. The parser's result has an options part and an error part: accepted lines are compared
 * field by field, while refused ones must leave the options empty and match their message to the
 * letter. Most checks are tables run by a loop, so a new case is usually a new row. The tests
 * share two small helpers and no state of their own. A changed default, range or wording has to be
 * changed here as well.
 */
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/version.h"

namespace quib {
namespace {

using Action = CommandLine::Action;

// Taking the vector by value lets a call pass a bare braced list, and parse({}) an empty command
// line. The vector is gone once the call returns, but its views point at string literals, which
// last as long as the program.
ParsedCommandLine parse(std::vector<std::string_view> arguments) { return parseCommandLine(arguments); }

// Time of day as a count since midnight, the form in which the clock option is compared. 60LL
// carries the sum in long long from the first step: hms(8, 30, 0) is 510 minutes, so 30600
// seconds, times kSecond.
constexpr Nanos hms(int h, int m, int s) { return ((h * 60LL + m) * 60 + s) * kSecond; }

// One accepted command line and what must come out of it. An optional left as {} demands that the
// option be absent; it does not mean unchecked. File names are plain strings here and are compared
// with the text of the parsed ones.
struct GoodCase {
  std::vector<std::string_view> arguments;
  Action action;
  bool headless;
  std::optional<std::string> script;
  // Since midnight, fractions included: in 23:59:59.50 the 50 are hundredths, so 500 ms are added
  // to hms(23, 59, 59).
  std::optional<Nanos> clock;
  std::optional<std::string> record;
};

// Options may come in either order, with the value after a space or an equals sign. --script takes
// the next word whatever it looks like, so --script --headless names a file called --headless and
// leaves headless false. --help wins over a bad word after it, and --version is accepted after a
// --headless that has no script.
TEST(CommandLine, ReadsTheWaysToStartTheGame) {
  const GoodCase cases[] = {
      {{}, Action::Play, false, {}, {}, {}},
      {{"--headless", "--script", "run.txt"}, Action::Play, true, "run.txt", {}, {}},
      {{"--script", "run.txt", "--headless"}, Action::Play, true, "run.txt", {}, {}},
      {{"--headless", "--script=run.txt", "--clock=08:30:00"}, Action::Play, true, "run.txt", hms(8, 30, 0), {}},
      {{"--headless", "--script", "run.txt", "--clock", "23:59:59.50"},
       Action::Play,
       true,
       "run.txt",
       hms(23, 59, 59) + 500 * kMillisecond,
       {}},
      {{"--clock", "07:00:00"}, Action::Play, false, {}, hms(7, 0, 0), {}},
      {{"--script", "game.txt"}, Action::Play, false, "game.txt", {}, {}},
      {{"--record", "game.txt"}, Action::Play, false, {}, {}, "game.txt"},
      {{"--record", "out.txt", "--clock", "12:34:56"}, Action::Play, false, {}, hms(12, 34, 56), "out.txt"},
      {{"--script", "--headless"}, Action::Play, false, "--headless", {}, {}},
      {{"--help"}, Action::Help, false, {}, {}, {}},
      {{"--version"}, Action::Version, false, {}, {}, {}},
      {{"--help", "--bogus"}, Action::Help, false, {}, {}, {}},
      {{"--headless", "--version"}, Action::Version, false, {}, {}, {}},
  };
  for (const GoodCase& c : cases) {
    // The words joined by spaces label each failure in this pass of the loop. The explicit copy of
    // each view into a string is what lets + join them.
    std::string shown;
    for (const auto a : c.arguments) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const ParsedCommandLine parsed = parse(c.arguments);
    // Ends the whole test at the first refused row, since the checks below read the options. The
    // error is read on failure alone, as gtest does not evaluate the streamed part otherwise.
    ASSERT_TRUE(parsed.options) << *parsed.error;
    EXPECT_EQ(parsed.options->action, c.action);
    EXPECT_EQ(parsed.options->headless, c.headless);
    // Presence is compared first, and the text after it if both sides have one, so a missing
    // option shows up as a failed check and not as a read from an empty optional.
    EXPECT_EQ(parsed.options->script.has_value(), c.script.has_value());
    if (c.script && parsed.options->script) {
      EXPECT_EQ(parsed.options->script->string(), *c.script);
    }
    // Compared as whole optionals: two empty ones are equal, and an empty one differs from any
    // time, midnight included.
    EXPECT_EQ(parsed.options->clock, c.clock);
    EXPECT_EQ(parsed.options->record.has_value(), c.record.has_value());
    if (c.record && parsed.options->record) {
      EXPECT_EQ(parsed.options->record->string(), *c.record);
    }
  }
}

// A missing value and an empty one after = get the same message for --script. A second use is
// refused in either spelling, and --headless and --help take no value. The order of words counts:
// --bogus before --help is an error, while --help before --bogus is accepted in the test above.
TEST(CommandLine, ABadCommandLineGivesOneLineSayingWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } cases[] = {
      {{"--headless"}, "--headless needs --script FILE"},
      {{"--headless", "--clock", "12:00:00"}, "--headless needs --script FILE"},
      {{"--headless", "--script", "a", "--record", "b"}, "--record works only in a window, not with --headless"},
      {{"--script"}, "--script needs a file name"},
      {{"--record"}, "--record needs a file name"},
      {{"--script="}, "--script needs a file name"},
      {{"--clock"}, "--clock needs a time of day, HH:MM:SS or HH:MM:SS.hh"},
      {{"--clock", "25:00:00"}, "--clock takes a time of day, HH:MM:SS or HH:MM:SS.hh, not '25:00:00'"},
      {{"--clock", "noon"}, "--clock takes a time of day, HH:MM:SS or HH:MM:SS.hh, not 'noon'"},
      {{"--clock", "12:00:00", "--clock", "13:00:00"}, "--clock given twice"},
      {{"--script", "a", "--script", "b"}, "--script given twice"},
      {{"--record", "a", "--record=b"}, "--record given twice"},
      {{"--headless", "--headless", "--script", "a"}, "--headless given twice"},
      {{"--headless=yes", "--script", "a"}, "--headless takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"script.txt"}, "unexpected argument 'script.txt'"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    // A refusal leaves no options at all, not a partly filled set. The expected message doubles as
    // the label of the row, as this loop sets no trace.
    EXPECT_FALSE(parsed.options) << c.message;
    // Guards the dereferences below. It ends the test, so rows after one without an error are not
    // tried.
    ASSERT_TRUE(parsed.error) << c.message;
    EXPECT_EQ(*parsed.error, c.message);
    EXPECT_EQ(parsed.error->find('\n'), std::string::npos);
  }
}

// Four parts: the defaults of an empty command line, one line that moves the window options off
// their defaults, the ends of the allowed ranges, and what a headless run accepts too. A changed
// default can upset the third part as well, where rows leave options out.
TEST(CommandLine, ReadsTheWindowSoundAndFolderOptions) {
  const ParsedCommandLine none = parse({});
  ASSERT_TRUE(none.options);
  EXPECT_FALSE(none.options->dataDirectory);
  EXPECT_FALSE(none.options->fullScreen);
  EXPECT_FALSE(none.options->scale);
  EXPECT_EQ(none.options->scaling, Scaling::Sharp);
  // A method and not a field, since two options decide the loudness: --volume, 100 if not given,
  // and --mute, which brings even --volume 80 down to 0 in the table below.
  EXPECT_EQ(none.options->speakerVolume(), 100);
  EXPECT_FALSE(none.options->pauseWhenInactive);
  // Stored the other way round from its switch: true by default, and --no-gamepad clears it.
  EXPECT_TRUE(none.options->gamepads);
  EXPECT_FALSE(none.options->wav);

  const ParsedCommandLine window = parse({"--fullscreen", "--scale", "4", "--scaling=integer", "--volume", "35",
                                          "--pause-when-inactive", "--data-dir", "saves/quib", "--no-gamepad"});
  ASSERT_TRUE(window.options) << *window.error;
  EXPECT_TRUE(window.options->fullScreen);
  // An empty optional is unequal to 4, so this checks presence and value together.
  EXPECT_EQ(window.options->scale, 4);
  EXPECT_EQ(window.options->scaling, Scaling::Integer);
  EXPECT_EQ(window.options->speakerVolume(), 35);
  EXPECT_TRUE(window.options->pauseWhenInactive);
  EXPECT_FALSE(window.options->gamepads);
  ASSERT_TRUE(window.options->dataDirectory);
  EXPECT_EQ(window.options->dataDirectory->string(), "saves/quib");

  const struct {
    std::vector<std::string_view> arguments;
    Scaling scaling;
    // 0 stands for no --scale given. It cannot be mistaken for a real value, as the option takes 1
    // to 8.
    int scale;
    int volume;
  } edges[] = {
      {{"--scaling", "sharp", "--scale", "1", "--volume", "0"}, Scaling::Sharp, 1, 0},
      {{"--scaling", "nearest", "--scale=8", "--volume=100"}, Scaling::Nearest, 8, 100},
      {{"--volume", "80", "--mute"}, Scaling::Sharp, 0, 0},
  };
  for (const auto& c : edges) {
    const ParsedCommandLine parsed = parse(c.arguments);
    ASSERT_TRUE(parsed.options) << *parsed.error;
    EXPECT_EQ(parsed.options->scaling, c.scaling);
    EXPECT_EQ(parsed.options->scale.value_or(0), c.scale);
    EXPECT_EQ(parsed.options->speakerVolume(), c.volume);
  }

  // A headless run takes the folder, the sound file and the loudness of what
  // goes into it.
  const ParsedCommandLine headless =
      parse({"--headless", "--script", "a", "--wav", "out.wav", "--mute", "--data-dir", "d"});
  ASSERT_TRUE(headless.options) << *headless.error;
  ASSERT_TRUE(headless.options->wav);
  EXPECT_EQ(headless.options->wav->string(), "out.wav");
  EXPECT_EQ(headless.options->speakerVolume(), 0);
  EXPECT_EQ(headless.options->dataDirectory->string(), "d");
}

// The numbers sit just outside the ranges: 0 and 9 for 1 to 8, -1 and 101 for 0 to 100. A number
// with a tail, 2x, is refused whole, and -1 is read as the value although it starts with a dash.
// An empty value after = is quoted back as '' for --scale, yet counts as a missing name for
// --data-dir.
TEST(CommandLine, BadWindowSoundAndFolderOptionsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } cases[] = {
      {{"--scale"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 8, not '2x'"},
      {{"--scale="}, "--scale takes a whole number from 1 to 8, not ''"},
      {{"--volume", "101"}, "--volume takes a whole number from 0 to 100, not '101'"},
      {{"--volume", "-1"}, "--volume takes a whole number from 0 to 100, not '-1'"},
      {{"--volume"}, "--volume needs a whole number from 0 to 100"},
      {{"--scaling", "smooth"}, "--scaling takes sharp, integer or nearest, not 'smooth'"},
      {{"--scaling"}, "--scaling needs sharp, integer or nearest"},
      {{"--data-dir"}, "--data-dir needs a folder name"},
      {{"--data-dir="}, "--data-dir needs a folder name"},
      {{"--wav"}, "--wav needs a file name"},
      {{"--wav", "a.wav"}, "--wav works only with --headless"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--mute", "--mute"}, "--mute given twice"},
      {{"--scale", "2", "--scale", "3"}, "--scale given twice"},
      {{"--data-dir", "a", "--data-dir=b"}, "--data-dir given twice"},
      {{"--headless", "--script", "a", "--fullscreen"}, "--fullscreen works only in a window, not with --headless"},
      {{"--headless", "--script", "a", "--scale", "2"}, "--scale works only in a window, not with --headless"},
      {{"--headless", "--script", "a", "--scaling", "nearest"},
       "--scaling works only in a window, not with --headless"},
      {{"--headless", "--script", "a", "--pause-when-inactive"},
       "--pause-when-inactive works only in a window, not with --headless"},
      {{"--headless", "--script", "a", "--no-gamepad"}, "--no-gamepad works only in a window, not with --headless"},
      {{"--no-gamepad=1"}, "--no-gamepad takes no value"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.options) << c.message;
    ASSERT_TRUE(parsed.error) << c.message;
    EXPECT_EQ(*parsed.error, c.message);
  }
}

// The start time is looked for first in the command line's --clock, then in the script's clock
// line.
TEST(CommandLine, TheClockOptionOverridesTheScriptsClockLine) {
  CommandLine options;
  Script script;
  script.clock = hms(6, 0, 0);
  // No script and a script without a clock line both give nullopt and not a default, so the caller
  // has to settle what an unset clock means.
  EXPECT_EQ(chosenStartOfDay(options, std::nullopt), std::nullopt);
  EXPECT_EQ(chosenStartOfDay(options, Script{}), std::nullopt);
  EXPECT_EQ(chosenStartOfDay(options, script), hms(6, 0, 0));
  // From here on the option is set, so the script that gave 06:00:00 above now gives 21:15:00, as
  // does having no script.
  options.clock = hms(21, 15, 0);
  EXPECT_EQ(chosenStartOfDay(options, script), hms(21, 15, 0));
  EXPECT_EQ(chosenStartOfDay(options, std::nullopt), hms(21, 15, 0));
  // The default for headless runs is a constant of its own; the function does not return it for an
  // unset clock, as the first two checks show.
  EXPECT_EQ(kHeadlessStartOfDay, hms(12, 0, 0));
}

// The solver's settings sit together in solving, while its file and the clock are fields of the
// command line itself. The first part pins defaults, with holes left empty; the second sets other
// values, mixing the two spellings.
TEST(CommandLine, ReadsTheSolversOptions) {
  const ParsedCommandLine plain = parse({"--solve", "course.script"});
  // value_or gives an empty text should neither options nor an error come back, where * would read
  // an empty optional.
  ASSERT_TRUE(plain.options) << plain.error.value_or("");
  EXPECT_EQ(plain.options->solve, std::filesystem::path("course.script"));
  EXPECT_EQ(plain.options->solving.course, 6);
  EXPECT_FALSE(plain.options->solving.holes);
  EXPECT_EQ(plain.options->solving.initials, "SOL");
  EXPECT_EQ(plain.options->solving.beam, 2048);

  const ParsedCommandLine full =
      parse({"--solve", "c.script", "--clock", "12:00:13", "--holes", "3", "--course=12", "--seconds", "2.5", "--jobs",
             "8", "--initials", "abc", "--start-key", "s", "--beam", "512"});
  ASSERT_TRUE(full.options) << full.error.value_or("");
  // Refers into full, which has to outlive the checks below.
  const SolveOptions& solving = full.options->solving;
  EXPECT_EQ(full.options->clock, hms(12, 0, 13));
  EXPECT_EQ(solving.holes, 3);
  EXPECT_EQ(solving.course, 12);
  EXPECT_DOUBLE_EQ(solving.seconds, 2.5);
  EXPECT_EQ(solving.jobs, 8);
  // Letters are raised to capitals on reading: abc becomes ABC, and the start key s becomes S.
  EXPECT_EQ(solving.initials, "ABC");
  EXPECT_EQ(solving.startKey, 'S');
  EXPECT_EQ(solving.beam, 512);

  const ParsedCommandLine demo = parse({"--demo"});
  ASSERT_TRUE(demo.options);
  EXPECT_TRUE(demo.options->demo);
}

// --solve with --headless gets the message about --solve and not the one about a missing --script,
// so the order of the parser's checks shows in the text. --demo answers --script and --resume with
// the same full list of what it excludes.
TEST(CommandLine, BadSolverOptionsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } cases[] = {
      {{"--holes", "3"}, "--holes works only with --solve FILE"},
      {{"--solve", "a", "--course", "7"}, "--course takes 6 or 12, not '7'"},
      {{"--solve", "a", "--holes", "0"}, "--holes takes a number of holes from 1 to 12, not '0'"},
      {{"--solve", "a", "--seconds", "-1"}, "--seconds takes a number of seconds above 0, at most 3600, not '-1'"},
      {{"--solve", "a", "--jobs", "many"}, "--jobs takes a number of threads from 1 to 256, not 'many'"},
      {{"--solve", "a", "--initials", "AB1"}, "--initials takes three letters, not 'AB1'"},
      {{"--solve", "a", "--start-key", "Q"}, "--start-key takes E, D, S or F, not 'Q'"},
      {{"--solve", "a", "--beam", "8"}, "--beam takes a number of lines of play from 16 to 65536, not '8'"},
      {{"--solve", "a", "--jobs", "2", "--jobs", "3"}, "--jobs given twice"},
      {{"--solve", "a", "--headless"}, "--solve runs by itself, without --headless, --script, --record or --demo"},
      {{"--demo", "--script", "a"},
       "--demo plays its own script in a window, without --headless, --script, --record, --replay or --resume"},
      {{"--demo", "--resume"},
       "--demo plays its own script in a window, without --headless, --script, --record, --replay or --resume"},
      {{"--solve"}, "--solve needs a file name"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.options) << c.message;
    ASSERT_TRUE(parsed.error) << c.message;
    EXPECT_EQ(*parsed.error, c.message);
  }
}

// A plain text search: an option listed with its placeholder must stand in the help exactly so, as
// in --scale N with one space. F12 is in the list though it is a key. Nothing ties this list to
// the parser, so a new option has to be added by hand.
TEST(CommandLine, TheHelpNamesEveryOptionAndTheVersionItsNumber) {
  const std::string help = usageText();
  for (const char* option : {"--headless",
                             "--script FILE",
                             "--clock HH:MM:SS[.hh]",
                             "--record FILE",
                             "--help",
                             "--version",
                             "--data-dir DIR",
                             "--fullscreen",
                             "--scale N",
                             "--scaling MODE",
                             "--volume N",
                             "--mute",
                             "--pause-when-inactive",
                             "--no-gamepad",
                             "--wav FILE",
                             "F12",
                             "--solve FILE",
                             "--holes N",
                             "--course 6|12",
                             "--seconds S",
                             "--jobs J",
                             "--initials XYZ",
                             "--start-key E|D|S|F",
                             "--beam W",
                             "--demo"}) {
    // An EXPECT, so that one run names each text that is missing.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // The line break at the end belongs to the text.
  EXPECT_EQ(versionText(), "quibroll " + std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// --verify changes the action, while --replay keeps Play and fills its own field. The combinations
// tried here are the allowed ones; the refused ones follow in the next test.
TEST(CommandLine, ReadsTheRecordingOptions) {
  const auto verify =
      parseCommandLine(std::vector<std::string_view>{"--verify", "-", "--json", "--max-emulated-seconds", "600"});
  ASSERT_TRUE(verify.options) << *verify.error;
  EXPECT_EQ(verify.options->action, CommandLine::Action::Verify);
  // The dash is kept as given, so telling the standard input from a file is left to whoever reads
  // this field.
  EXPECT_EQ(verify.options->verify, "-");
  EXPECT_TRUE(verify.options->json);
  EXPECT_EQ(verify.options->maxEmulatedSeconds, 600);
  EXPECT_FALSE(verify.options->splits);

  // The splits follow a run headless or a verification, and nothing else.
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--verify", "a", "--splits"}, {"--headless", "--script", "a", "--splits"}}) {
    const auto splits = parseCommandLine(arguments);
    ASSERT_TRUE(splits.options) << *splits.error;
    EXPECT_TRUE(splits.options->splits);
  }

  // A ghost races a game headless, in a window or in a window's replay.
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--headless", "--script", "a", "--ghost", "par"},
        {"--ghost", "best"},
        {"--replay", "a", "--ghost=run.txt"}}) {
    const auto ghost = parseCommandLine(arguments);
    ASSERT_TRUE(ghost.options) << *ghost.error;
    // The expected text is what follows = in the last word. In --ghost=run.txt the sign is at
    // index 7, so substr(8) gives run.txt. Without a sign find returns npos, and npos + 1 wraps to
    // 0, so par and best are taken whole. The ghost's value must therefore stay last in each row.
    EXPECT_EQ(ghost.options->ghost, std::string(arguments.back().substr(arguments.back().find('=') + 1)));
  }

  const auto replay = parseCommandLine(std::vector<std::string_view>{"--replay", "rec.txt", "--scale", "2"});
  ASSERT_TRUE(replay.options) << *replay.error;
  EXPECT_EQ(replay.options->action, CommandLine::Action::Play);
  EXPECT_EQ(replay.options->replay, std::filesystem::path("rec.txt"));

  const auto plain = parseCommandLine(std::vector<std::string_view>{"--no-record", "--no-resume"});
  ASSERT_TRUE(plain.options);
  // Saying no has a field of its own: --no-resume sets noResume and leaves resume false.
  EXPECT_TRUE(plain.options->noRecord);
  EXPECT_TRUE(plain.options->noResume);
  EXPECT_FALSE(plain.options->resume);
  EXPECT_TRUE(parseCommandLine(std::vector<std::string_view>{"--resume"}).options->resume);
}

// --verify accepts a short list of companions, and its message names the option outside it. 0 and
// 86401 lie one step outside 1 to 86400, the seconds of a day. With --headless, --script and
// --replay together, it is --script that gets the complaint. An empty word after --ghost counts as
// a value and is quoted, while no word at all is a missing one.
TEST(CommandLine, RecordingOptionsThatDoNotGoTogetherSaySo) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } cases[] = {
      {{"--verify"}, "--verify needs a file name, or - for the standard input"},
      {{"--verify", "a", "--data-dir", "d"},
       "--verify takes only --json, --max-emulated-seconds and --splits, not --data-dir"},
      {{"--verify", "a", "--headless"},
       "--verify takes only --json, --max-emulated-seconds and --splits, not --headless"},
      {{"--json"}, "--json works only with --verify FILE"},
      {{"--splits"}, "--splits works only with --headless or --verify FILE"},
      {{"--script", "a", "--splits"}, "--splits works only with --headless or --verify FILE"},
      {{"--replay", "a", "--splits"}, "--splits works only with --headless or --verify FILE"},
      {{"--max-emulated-seconds", "5"}, "--max-emulated-seconds works only with --verify FILE"},
      {{"--verify", "a", "--ghost", "par"},
       "--verify takes only --json, --max-emulated-seconds and --splits, not --ghost"},
      {{"--solve", "a", "--ghost", "par"}, "--ghost races a game that is played, not one that is solved"},
      {{"--ghost"}, "--ghost needs a recording or script, best or par"},
      {{"--ghost", ""}, "--ghost takes a recording or script, best or par, not ''"},
      {{"--verify", "a", "--max-emulated-seconds", "0"},
       "--max-emulated-seconds takes a whole number of seconds from 1 to 86400, not '0'"},
      {{"--verify", "a", "--max-emulated-seconds", "86401"},
       "--max-emulated-seconds takes a whole number of seconds from 1 to 86400, not '86401'"},
      {{"--replay", "a", "--script", "b"}, "--replay FILE plays the recording as it is: it takes no --script"},
      {{"--replay", "a", "--record", "b"}, "--replay FILE plays the recording as it is: it takes no --record"},
      {{"--replay", "a", "--clock", "08:00:00"}, "--replay FILE plays the recording as it is: it takes no --clock"},
      {{"--no-record", "--record", "b"}, "--no-record and --record FILE contradict each other"},
      {{"--resume", "--no-resume"}, "--resume and --no-resume contradict each other"},
      {{"--resume", "--record", "a"}, "--resume goes on with the unfinished course: it takes no --script or --record"},
      {{"--resume", "--script", "a"}, "--resume goes on with the unfinished course: it takes no --script or --record"},
      {{"--headless", "--script", "a", "--replay", "b"},
       "--replay FILE plays the recording as it is: it takes no --script"},
      {{"--headless", "--script", "a", "--no-resume"}, "--no-resume works only in a window, not with --headless"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.options) << c.message;
    ASSERT_TRUE(parsed.error) << c.message;
    EXPECT_EQ(*parsed.error, c.message);
  }
}

}  // namespace
}  // namespace quib
