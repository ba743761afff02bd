// The watch that the soak and the whole-game fuzz target rely on: it must
// tell every file of another form from the game's own.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/script.h"
#include "host/errors.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/test_machine.h"
#include "support/watch/monkey.h"
#include "support/watch/watched_game.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

using testing::record;
// The line of an unused slot: three dashes, a zero time and no mazes, written as "---,0:00:00, 0 "
// and CR LF.
const std::string kEmpty = record("---", "0:00:00", 0);

// Gives each test a temporary folder of its own, which stands in for the game's data folder and is
// removed afterwards.
class Watch : public ::testing::Test {
 protected:
  Watch() : directory(testing::TestMachine::freshDirectory()) {}
  ~Watch() override { fs::remove_all(directory); }
  // The folder is emptied first, so whatever is reported can only come from the one file planted
  // here. Earlier cases leave nothing behind.
  std::string problemWith(const std::string& name, const std::string& bytes) {
    fs::remove_all(directory);
    fs::create_directories(directory);
    testing::writeBytes(directory / name, bytes);
    return watch::dataFilesProblem(directory);
  }
  fs::path directory;
};

TEST_F(Watch, TakesTheFilesAsTheGameWritesThem) {
  // An empty folder is in order: none of the data files has to exist.
  EXPECT_EQ(watch::dataFilesProblem(directory), "");
  // A number ends in a blank before CR LF, and its first place holds a minus sign or, for a
  // positive number, a blank.
  testing::writeBytes(directory / "QUIBSPED.DAT", "-29101 \r\n");
  testing::writeBytes(directory / "TEMPQUIB.DAT", " 1 \r\n");
  testing::writeBytes(directory / "QUIBFLKR.DAT", "SNOW SUPPRESSION ON\r\n");
  // The two equal times show that the twelve-maze record may stand before the six-maze one. Empty
  // records fill the table up to five lines.
  testing::writeBytes(directory / "QUIBROLL.DAT", record("ABC", "0:12:34", 6) + record("XYZ", "1:30:00", 12) +
                                                      record("DEF", "1:30:00", 6) + kEmpty + kEmpty);
  EXPECT_EQ(watch::dataFilesProblem(directory), "");
}

TEST_F(Watch, TellsEveryOtherFormFromTheGames) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string five = record("ABC", "0:12:34", 6) + kEmpty + kEmpty + kEmpty + kEmpty;
  // The cases break one rule each. Numbers: a leading zero, no closing blank, a value beyond 16
  // bits, a negative zero, a 2 in TEMPQUIB.DAT. Tables: four records, six records, a missing last
  // byte. Records: small initials, 72 minutes, seven mazes, the longer time first, an empty slot
  // above a filled one. The last two have names the game does not use, one of them with a
  // well-formed table inside.
  for (const Case& c :
       {Case{"QUIBSPED.DAT", " 085 \r\n"}, Case{"QUIBSPED.DAT", " 85\r\n"}, Case{"QUIBSPED.DAT", " 99999 \r\n"},
        Case{"QUIBSPED.DAT", "-0 \r\n"}, Case{"TEMPQUIB.DAT", " 2 \r\n"}, Case{"QUIBFLKR.DAT", "SNOW\r\n"},
        Case{"QUIBROLL.DAT", five.substr(0, five.size() - kEmpty.size())}, Case{"QUIBROLL.DAT", five + kEmpty},
        Case{"QUIBROLL.DAT", five.substr(0, five.size() - 1)},
        Case{"QUIBROLL.DAT", record("abc", "0:12:34", 6) + kEmpty + kEmpty + kEmpty + kEmpty},
        Case{"QUIBROLL.DAT", record("ABC", "0:72:34", 6) + kEmpty + kEmpty + kEmpty + kEmpty},
        Case{"QUIBROLL.DAT", record("ABC", "0:12:34", 7) + kEmpty + kEmpty + kEmpty + kEmpty},
        Case{"QUIBROLL.DAT", record("XYZ", "0:30:00", 6) + record("ABC", "0:12:34", 6) + kEmpty + kEmpty + kEmpty},
        Case{"QUIBROLL.DAT", kEmpty + record("ABC", "0:12:34", 6) + kEmpty + kEmpty + kEmpty},
        Case{".QUIBROLL.DAT.tmp", ""}, Case{"QUIBROLL.BAK", five}}) {
    const std::string problem = problemWith(c.name, c.bytes);
    // The report must open with the file's name, so a complaint about something else does not
    // pass.
    EXPECT_TRUE(problem.starts_with(std::string(c.name) + ": ")) << c.name << " holding " << c.bytes << ": " << problem;
  }
  fs::create_directory(directory / "QUIBSPED.DAT");
  EXPECT_NE(watch::dataFilesProblem(directory), "");
}

TEST_F(Watch, AMonkeyHourHoldsEveryCheck) {
  watch::Monkey monkey(5);
  const watch::Figures figures = watch::watchedRun(directory, monkey, 23 * 3600 * kSecond, 3600 * kSecond);
  EXPECT_EQ(figures.runs, 1);
  // These floors guard against a run that passes its checks only because hardly anything happened
  // in it.
  EXPECT_GT(figures.frames, 1000);
  EXPECT_GT(figures.keys, 100);
  EXPECT_GE(figures.emulated, 10 * kSecond);
}

// Found by the fuzzer: a length of many figures overflowed the arithmetic
// that turns ticks into nanoseconds.
TEST(FuzzFindings, ADurationOfTooManyFiguresIsABadDuration) {
  // This length has 27 figures, all of them after the point.
  const ParsedScript parsed = parseScript("wait .015001500150015001150050015t\n");
  ASSERT_TRUE(parsed.error.has_value());
  EXPECT_EQ(parsed.error->message, "bad duration \".015001500150015001150050015t\": write it as 2.5s, 300ms or 18t");
  // Twenty-four figures are the most a length may have.
  EXPECT_TRUE(parseScript("wait 99999999.9999999999999999t\n").script.has_value());
  // Figures on both sides of the point count together: 8 and 16 make the 24 accepted above, 9 and
  // 16 make 25.
  EXPECT_TRUE(parseScript("wait 999999999.9999999999999999t\n").error.has_value());
}

}  // namespace
}  // namespace quib
