/*
 * Checks the script language in both directions: parseScript turns text into timed commands or
 * into one error with its line, and clockLine and keyLines turn a clock and key presses into text
 * that must parse back to the same values. Script time is counted in nanoseconds from 0; wait adds
 * to it, at sets it and may not turn it back, and the time of day given by clock is kept apart
 * from it. Most parser rules sit in tables of cases that one loop runs through. The file tests
 * write into a fresh directory and remove it when they end.
 */
#include "app/script.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace quib {
namespace {

using Kind = ScriptCommand::Kind;

// For texts that must parse. A failure is recorded but does not stop the test, and an empty Script
// comes back, so callers check the number of commands before they index them.
Script parsed(std::string_view text) {
  const ParsedScript result = parseScript(text);
  // The streamed text is evaluated only when the check fails, which is just when there is an error
  // to read from.
  EXPECT_FALSE(result.error) << text << "\n-> line " << result.error->line << ": " << result.error->message;
  return result.script.value_or(Script{});
}

struct GoodCase {
  const char* text;
  Kind kind;
  // The script time in nanoseconds at which the command runs: "at 1.5" and then "wait 250ms" give
  // 1'750'000'000.
  Nanos at;
  // The character of the key, or 0 for a key without one: Up is 0 with scan code 72. For commands
  // other than key both fields are 0 and are not compared.
  std::uint8_t code;
  std::uint8_t scan;
  const char* file;
  int line;
};

// Each script ends in the one command the case is about.
const GoodCase kGoodCases[] = {
    {"key a", Kind::Key, 0, 'a', 30, "", 1},
    {"key A", Kind::Key, 0, 'A', 30, "", 1},
    {"key 7", Kind::Key, 0, '7', 8, "", 1},
    {"key Space", Kind::Key, 0, ' ', 57, "", 1},
    {"key Enter", Kind::Key, 0, 13, 28, "", 1},
    {"key Esc", Kind::Key, 0, 27, 1, "", 1},
    {"key Up", Kind::Key, 0, 0, 72, "", 1},
    {"key PgDn", Kind::Key, 0, 0, 81, "", 1},
    {"key F1", Kind::Key, 0, 0, 59, "", 1},
    {"key F10", Kind::Key, 0, 0, 68, "", 1},
    {"key #", Kind::Key, 0, '#', 4, "", 1},
    {"key #   # the hash key itself", Kind::Key, 0, '#', 4, "", 1},
    {"  key\tE   # steer up", Kind::Key, 0, 'E', 18, "", 1},
    {"wait 2.5s\nkey a", Kind::Key, 2'500'000'000, 'a', 30, "", 2},
    {"wait 300ms\nkey a", Kind::Key, 300'000'000, 'a', 30, "", 2},
    {"wait 0.000001ms\nkey a", Kind::Key, 1, 'a', 30, "", 2},
    {"wait .5s\nwait 2.s\nkey a", Kind::Key, 2'500'000'000, 'a', 30, "", 3},
    {"wait 18t\nkey a", Kind::Key, tickBoundary(18), 'a', 30, "", 2},
    {"wait 1s\nwait 0s\nkey a", Kind::Key, kSecond, 'a', 30, "", 3},
    {"at 1.000000001\nkey a", Kind::Key, 1'000'000'001, 'a', 30, "", 2},
    {"at 12\nkey a", Kind::Key, 12 * kSecond, 'a', 30, "", 2},
    {"wait 2s\nat 2\nkey a", Kind::Key, 2 * kSecond, 'a', 30, "", 3},
    {"at 1.5\nwait 250ms\nkey a", Kind::Key, 1'750'000'000, 'a', 30, "", 3},
    {"# a comment\n\n   \n\t# another\nquit", Kind::Quit, 0, 0, 0, "", 5},
    {"key a\r\nwait 1s\r\nshot out.png\r\n", Kind::Shot, kSecond, 0, 0, "out.png", 3},
    {"wait 1s\ndump screen.txt # the title", Kind::Dump, kSecond, 0, 0, "screen.txt", 2},
    {"shot dir/a#1.PNG", Kind::Shot, 0, 0, 0, "dir/a#1.PNG", 1},
    {"clock 07:30:00\nwait 3s\nquit", Kind::Quit, 3 * kSecond, 0, 0, "", 3},
};

TEST(ScriptParser, ReadsEveryKindOfCommandAtItsScriptTime) {
  for (const GoodCase& c : kGoodCases) {
    SCOPED_TRACE(c.text);
    const Script script = parsed(c.text);
    // back() on an empty vector is undefined, so an empty result must end the test here.
    ASSERT_FALSE(script.commands.empty());
    const ScriptCommand& last = script.commands.back();
    EXPECT_EQ(last.kind, c.kind);
    EXPECT_EQ(last.at, c.at);
    EXPECT_EQ(last.line, c.line);
    EXPECT_EQ(last.file, c.file);
    if (c.kind == Kind::Key) {
      EXPECT_EQ(last.key.code, c.code);
      EXPECT_EQ(last.key.scan, c.scan);
    }
  }
}

// Follows one whole script, where the table above looks at the last command alone.
TEST(ScriptParser, KeepsCommandsInOrderWithTheirLineNumbers) {
  const Script script =
      parsed("clock 09:15:30.25\n# start\nkey Enter\nwait 1s\nkey e\nkey f\nat 4\nshot a.png\nquit\n");
  // 09:15:30.25 is 33,330.25 seconds after midnight. It does not move script time: the first key
  // is still at 0.
  ASSERT_EQ(script.clock, ((9 * 60 + 15) * 60 + 30) * kSecond + 250 * kMillisecond);
  ASSERT_EQ(script.commands.size(), 5u);
  const Kind kinds[] = {Kind::Key, Kind::Key, Kind::Key, Kind::Shot, Kind::Quit};
  // Enter comes at 0, the wait puts e and f together at 1 s, and "at 4" is an absolute time, not 4
  // s more.
  const Nanos times[] = {0, kSecond, kSecond, 4 * kSecond, 4 * kSecond};
  const int lines[] = {3, 5, 6, 8, 9};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
    EXPECT_EQ(script.commands[i].at, times[i]) << i;
    EXPECT_EQ(script.commands[i].line, lines[i]) << i;
  }
}

TEST(ScriptParser, AnEmptyScriptHasNoCommandsAndNoClock) {
  for (const char* text : {"", "\n\n", "# nothing to do\n"}) {
    const Script script = parsed(text);
    // A script without commands is valid, not an error. Its clock stays unset, which is not the
    // same as midnight, whose value is 0.
    EXPECT_TRUE(script.commands.empty());
    EXPECT_FALSE(script.clock);
  }
}

struct BadCase {
  const char* text;
  int line;
  const char* says;  // a part of the message
};

// Some limits need working out. Seconds take nine decimals and milliseconds six, since one more
// would be finer than a nanosecond. 2000000000 s is 2*10^18 ns, less than the signed 64-bit
// maximum of about 9.2*10^18, so it is refused by a limit on script time and not by overflow. In
// messages control bytes become text such as \x1b, while the bytes of a UTF-8 character pass
// unchanged.
const BadCase kBadCases[] = {
    {"jump", 1, "unknown command \"jump\""},
    {"Key a", 1, "unknown command"},
    {"key", 1, "key takes one key"},
    {"key a b", 1, "key takes one key"},
    {"key ab", 1, "unknown key \"ab\""},
    {"key space", 1, "unknown key"},
    {"key F11", 1, "unknown key"},
    {"key #a", 1, "key takes one key"},
    {"wait", 1, "wait takes one duration"},
    {"wait 5", 1, "bad duration \"5\""},
    {"wait -1s", 1, "bad duration"},
    {"wait 1.5.2s", 1, "bad duration"},
    {"wait s", 1, "bad duration"},
    {"wait .s", 1, "bad duration"},
    {"wait 1e3s", 1, "bad duration"},
    {"wait 2 s", 1, "wait takes one duration"},
    {"wait 1.0000000001s", 1, "finer than a nanosecond"},
    {"wait 0.0000001ms", 1, "finer than a nanosecond"},
    {"wait 2000000000s", 1, "latest script time"},
    {"at", 1, "at takes one time"},
    {"at 1.5s", 1, "bad time \"1.5s\""},
    {"at -2", 1, "bad time"},
    {"at 1.0000000001", 1, "finer than a nanosecond"},
    {"wait 2s\nat 1.999999999", 2, "at 1.999999999 is earlier than the script time, 2.000000000 s"},
    {"at 5\nat 4", 2, "earlier than the script time"},
    {"key a\nclock 12:00:00", 2, "clock must come before every other command"},
    {"wait 1s\nclock 12:00:00", 2, "clock must come before every other command"},
    {"clock 12:00:00\nclock 13:00:00", 2, "clock must come before every other command"},
    {"clock", 1, "clock takes one time of day"},
    {"clock 24:00:00", 1, "bad time of day \"24:00:00\""},
    {"clock 12:60:00", 1, "bad time of day"},
    {"clock 1:00:00", 1, "bad time of day"},
    {"clock 12:00:00.5", 1, "bad time of day"},
    {"shot", 1, "shot takes one file name"},
    {"shot picture.bmp", 1, "must end in .png"},
    {"shot .png", 1, "must end in .png"},
    {"dump", 1, "dump takes one file name"},
    {"dump a b", 1, "dump takes one file name"},
    {"quit now", 1, "quit takes no argument"},
    {"# intro\n\nkey a\n   bogus line", 4, "unknown command \"bogus\""},
    {"key a\r\nfoo\r\nbar\r\n", 2, "unknown command \"foo\""},
    // What a message shows of the script cannot act on the terminal.
    {"\x1b]0;TITLE\x07 1", 1, "unknown command \"\\x1b]0;TITLE\\x07\""},
    {"key \x1b[2J", 1, "unknown key \"\\x1b[2J\""},
    {"wait \x7f\x01s", 1, "bad duration \"\\x7f\\x01s\""},
    {"key a\n\xEF\xBB\xBFkey b", 2, "unknown command \"\xEF\xBB\xBFkey\""},
};

TEST(ScriptParser, AMalformedLineIsReportedWithItsLineNumber) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.text);
    const ParsedScript result = parseScript(c.text);
    // One bad line refuses the whole script: the good commands before it are not handed out.
    EXPECT_FALSE(result.script);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, c.line);
    // Looks for a part of the message, so the words around it can change without breaking the
    // table.
    EXPECT_NE(result.error->message.find(c.says), std::string::npos) << result.error->message;
  }
}

TEST(ScriptParser, AByteOrderMarkAtTheStartIsNoCommand) {
  const ParsedScript plain = parseScript("key a\nwait 1s\nkey b\n");
  // The three bytes EF BB BF are the UTF-8 byte order mark. They are skipped only at the very
  // start; before a later line they become part of the command word, as the last row of kBadCases
  // shows.
  const ParsedScript marked = parseScript("\xEF\xBB\xBFkey a\nwait 1s\nkey b\n");
  ASSERT_TRUE(marked.script) << marked.error->message;
  ASSERT_TRUE(plain.script);
  ASSERT_EQ(marked.script->commands.size(), plain.script->commands.size());
  EXPECT_EQ(marked.script->commands[0].key.code, 'a');
  EXPECT_EQ(marked.script->commands[0].line, 1);
}

TEST(ScriptParser, ReadsTheTimeOfDay) {
  const struct {
    const char* text;
    // nullopt marks a refused text. Midnight is a valid 0, so a plain number could not tell the
    // two apart.
    std::optional<Nanos> time;
  } cases[] = {
      {"00:00:00", 0},
      {"12:00:00", 12 * 3600 * kSecond},
      {"23:59:59.99", (24 * 3600 - 1) * kSecond + 990 * kMillisecond},
      {"07:05:09.07", (7 * 3600 + 5 * 60 + 9) * kSecond + 70 * kMillisecond},
      {"24:00:00", std::nullopt},
      {"12:00:60", std::nullopt},
      {"12:00", std::nullopt},
      {"12-00-00", std::nullopt},
      {"12:00:00.", std::nullopt},
      {"12:00:00.123", std::nullopt},
      {"1a:00:00", std::nullopt},
      {"", std::nullopt},
  };
  // The fraction is either left out or exactly two digits, hundredths of a second: .07 is 70 ms,
  // while "." alone and .123 are refused.
  for (const auto& c : cases) EXPECT_EQ(parseTimeOfDay(c.text), c.time) << c.text;
}

TEST(ScriptRecording, WritesTheClockToTheHundredth) {
  EXPECT_EQ(clockLine(12 * 3600 * kSecond), "clock 12:00:00.00\n");
  // The milliseconds are cut off, not rounded: 999 ms gives .99, where rounding would carry into
  // the next second.
  EXPECT_EQ(clockLine((7 * 3600 + 5 * 60 + 9) * kSecond + 999 * kMillisecond), "clock 07:05:09.99\n");
  // The clock shows a time of day, so a value past midnight wraps: a day and one second is
  // 00:00:01.
  EXPECT_EQ(clockLine(kDay + kSecond), "clock 00:00:01.00\n");
}

TEST(ScriptRecording, WritesEachKeyWithItsStamp) {
  EXPECT_EQ(keyLines(KeyPress{'a', 30, 1'500'000'000}), "at 1.500000000\nkey a\n");
  // With code 0 the name comes from the scan code. The time has nine decimals, padded with zeros,
  // so 42 ns is not lost.
  EXPECT_EQ(keyLines(KeyPress{0, 72, 42}), "at 0.000000042\nkey Up\n");
  EXPECT_EQ(keyLines(KeyPress{' ', 57, 3 * kSecond}), "at 3.000000000\nkey Space\n");
  EXPECT_EQ(keyLines(KeyPress{'#', 4, 0}), "at 0.000000000\nkey #\n");
  // A key the script language has no name for writes nothing at all, not even its at line.
  EXPECT_EQ(keyLines(KeyPress{1, 0, kSecond}), "");
}

TEST(ScriptRecording, ARecordingReadsBackAsTheSameKeysAtTheSameTimes) {
  // Chosen to be easy to lose: '#' also starts a comment, two pairs of keys share a time and must
  // keep their order, and the last stamp is 7 ns past a full hour.
  const std::vector<KeyPress> keys = {
      {13, 28, 0}, {'#', 4, 0}, {'e', 18, 2'718'281'828}, {0, 81, 2'718'281'828}, {0, 68, 3'600 * kSecond + 7}};
  // 23:59:58.12 is a whole number of hundredths, so clockLine drops nothing. The keys run past
  // midnight, yet their stamps go on counting from 0.
  const Nanos start = (23 * 3600 + 59 * 60 + 58) * kSecond + 120 * kMillisecond;
  std::string text = clockLine(start);
  for (const KeyPress& key : keys) text += keyLines(key);
  const Script script = parsed(text);
  EXPECT_EQ(script.clock, start);
  ASSERT_EQ(script.commands.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(script.commands[i].kind, Kind::Key) << i;
    EXPECT_EQ(script.commands[i].at, keys[i].stamp) << i;
    EXPECT_EQ(script.commands[i].key.code, keys[i].code) << i;
    EXPECT_EQ(script.commands[i].key.scan, keys[i].scan) << i;
  }
}

TEST(ScriptFile, ReportsAnErrorAsFileLineAndMessage) {
  const auto directory = testing::TestMachine::freshDirectory();
  const auto file = directory / "bad.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before readScript opens it.
  std::ofstream(file) << "key a\nwait forever\n";
  const ParsedScript result = readScript(file);
  ASSERT_TRUE(result.error);
  // The form is file:line: message, and the message also tells how to write a duration.
  EXPECT_EQ(scriptErrorText(file, *result.error),
            file.string() + ":2: bad duration \"forever\": write it as 2.5s, 300ms or 18t");
  std::filesystem::remove_all(directory);
}

TEST(ScriptFile, ReadsAGoodFile) {
  const auto directory = testing::TestMachine::freshDirectory();
  const auto file = directory / "good.txt";
  std::ofstream(file) << "clock 08:00:00\nkey a\nquit\n";
  const ParsedScript result = readScript(file);
  ASSERT_TRUE(result.script);
  EXPECT_EQ(result.script->clock, 8 * 3600 * kSecond);
  EXPECT_EQ(result.script->commands.size(), 2u);
  std::filesystem::remove_all(directory);
}

TEST(ScriptFile, AFileThatCannotBeReadIsAnErrorWithoutALine) {
  const auto directory = testing::TestMachine::freshDirectory();
  // Two ways to fail: a missing file cannot be opened, while a directory can be opened on Linux
  // and fails only when it is read.
  for (const auto& file : {directory / "missing.txt", directory}) {
    const ParsedScript result = readScript(file);
    ASSERT_TRUE(result.error) << file;
    // Lines count from 1, so 0 says that no line is to blame, and scriptErrorText then leaves the
    // number out.
    EXPECT_EQ(result.error->line, 0);
    // rfind from position 0 matches only at the start, so this compares the beginning and leaves
    // the reason after it open.
    EXPECT_EQ(scriptErrorText(file, *result.error).rfind(file.string() + ": cannot be read: ", 0), 0u)
        << scriptErrorText(file, *result.error);
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace quib
