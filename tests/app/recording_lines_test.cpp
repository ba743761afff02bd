// The lines a recording adds to the script language: its header, its data
// files, and the host call of a key.
#include <string>

#include <gtest/gtest.h>

#include "app/script.h"
#include "app/version.h"

namespace quib {
namespace {

// headerLine() is put in front of a clock line, which must itself come before every other command,
// so the parse also shows that the header does not count as a command.
TEST(RecordingLines, TheHeaderNamesTheVersionThatMadeTheRecording) {
  const ParsedScript read = parseScript(headerLine() + "clock 08:00:00\n");
  ASSERT_TRUE(read.script);
  EXPECT_EQ(read.script->version, std::string(kVersion));
  // Only as the first line, and only in its own form.
  EXPECT_FALSE(parseScript("\n# quibroll 1.0.0\n").script->version);
  // Both of these still parse, as ordinary comments; what is missing is just the version.
  EXPECT_FALSE(parseScript("# quibroll\n").script->version);
  EXPECT_FALSE(parseScript("# a comment\n").script->version);
}

// A round trip: fileLine writes the image as one line of script and parseScript must give the same
// image back.
TEST(RecordingLines, AFileLineGivesTheExactBytesOrNone) {
  const std::string crlf = " 2280 \r\n";
  // All 256 byte values include the space, the line feed and '#', which would end a word or a line
  // if they were written raw.
  const std::string allBytes = [] {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
  }();
  // An empty file and no file at all are different states, "" against nullopt, and the comparison
  // of the optionals below keeps them apart.
  for (const std::optional<std::string>& bytes : {std::optional<std::string>(crlf), std::optional<std::string>(""),
                                                  std::optional<std::string>(), std::optional<std::string>(allBytes)}) {
    // The line number 0 plays no part in the text; the parser sets its own, 1 for the first line.
    const DataFileImage image{"QUIBROLL.DAT", bytes, 0};
    const std::string line = fileLine(image);
    SCOPED_TRACE(line);
    const ParsedScript read = parseScript(line);
    ASSERT_TRUE(read.script);
    ASSERT_EQ(read.script->files.size(), 1u);
    EXPECT_EQ(read.script->files[0].name, "QUIBROLL.DAT");
    EXPECT_EQ(read.script->files[0].bytes, bytes);
    EXPECT_EQ(read.script->files[0].line, 1);
  }
  // Two digits a byte: 20 is a space, 32 32 38 30 the text 2280, 0d 0a the line end. Writing uses
  // lower case, while reading takes either, as 0D0a shows.
  EXPECT_EQ(fileLine(DataFileImage{"QUIBSPED.DAT", crlf, 0}), "file QUIBSPED.DAT 2032323830200d0a\n");
  EXPECT_EQ(parseScript("file QUIBFLKR.DAT 0D0a").script->files[0].bytes, "\r\n");
}

TEST(RecordingLines, FileLinesComeBeforeEveryCommandButTheClock) {
  // File lines may stand on both sides of the clock. They are kept in a list of their own, so the
  // key is the one command counted.
  const ParsedScript both = parseScript("file TEMPQUIB.DAT absent\nclock 08:00:00\nfile QUIBSPED.DAT empty\nkey G\n");
  ASSERT_TRUE(both.script);
  EXPECT_EQ(both.script->files.size(), 2u);
  EXPECT_EQ(both.script->clock, 8 * 3600 * kSecond);
  EXPECT_EQ(both.script->commands.size(), 1u);
}

TEST(RecordingLines, BadFileLinesAreRefusedWithTheirLine) {
  const struct {
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      {"key G\nfile QUIBROLL.DAT empty", 2, "before every command but clock"},
      {"wait 1s\nfile QUIBROLL.DAT empty", 2, "before every command but clock"},
      {"file ../QUIBROLL.DAT empty", 1, "one of the game's files"},
      {"file /etc/passwd 00", 1, "one of the game's files"},
      {"file quibroll.dat empty", 1, "one of the game's files"},
      {"file QUIBROLL.DAT", 1, "file takes a file name"},
      {"file QUIBROLL.DAT 00 11", 1, "file takes a file name"},
      {"file QUIBROLL.DAT 0", 1, "pairs of hexadecimal digits"},
      {"file QUIBROLL.DAT 0g", 1, "pairs of hexadecimal digits"},
      {"file QUIBROLL.DAT empty\nfile QUIBROLL.DAT absent", 2, "given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedScript read = parseScript(c.text);
    // This has to stop the test, because the lines below read the error, which is there only when
    // the script is not.
    ASSERT_FALSE(read.script);
    EXPECT_EQ(read.error->line, c.line);
    EXPECT_NE(read.error->message.find(c.says), std::string::npos) << read.error->message;
  }
  // Two digits make a byte, so this is one byte over the limit. The count of digits stays even so
  // that the complaint is about the size and not about an unpaired digit.
  const std::string large = "file QUIBROLL.DAT " + std::string(2 * kLargestDataFile + 2, 'a');
  EXPECT_NE(parseScript(large).error->message.find("more than"), std::string::npos);
}

// The last field is the call number within the key's time. 0 and 1 both mean the first call and
// are written without a number; from 2 on it follows the time.
TEST(RecordingLines, AKeyAfterTheFirstCallAtItsTimeCarriesItsCall) {
  const KeyPress first{'g', 34, 12 * kSecond, 1};
  const KeyPress third{'g', 34, 12 * kSecond, 3};
  const KeyPress waited{'g', 34, 12 * kSecond, 0};
  EXPECT_EQ(keyLines(first), "at 12.000000000\nkey g\n");
  EXPECT_EQ(keyLines(waited), "at 12.000000000\nkey g\n");
  EXPECT_EQ(keyLines(third), "at 12.000000000 3\nkey g\n");
  // The keys fall at 12 s (g and h), 13 s (i) and 15 s (j): the wait after "at 14 2" leaves both
  // that time and its call behind.
  const ParsedScript read = parseScript(keyLines(third) + "key h\nat 13\nkey i\nat 14 2\nwait 1s\nkey j\n");
  ASSERT_TRUE(read.script);
  const std::vector<ScriptCommand>& keys = read.script->commands;
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].call, 3);
  EXPECT_EQ(keys[1].call, 3);  // the same time, the same call
  EXPECT_EQ(keys[2].call, 0);  // a new time starts from the first call
  EXPECT_EQ(keys[3].call, 0);  // a wait moves on from the call
  // The call must be one whole number from 1 up. Even 0, the value a key has when none is given,
  // may not be written out.
  for (const char* bad : {"at 12 0", "at 12 1.5", "at 12 x", "at 12 2 3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseScript(bad).script);
  }
}

TEST(RecordingLines, CommandNamesAreThoseOfTheLinesWithACommand) {
  const std::vector<std::string_view> names =
      scriptCommandNames("# quibroll 1.0.0\nclock 08:00:00\n\n  # a note\nat 1  # then\nkey #\nwait 1s\n");
  EXPECT_EQ(names, (std::vector<std::string_view>{"clock", "at", "key", "wait"}));
}

}  // namespace
}  // namespace quib
