/*
 * Checks how a table file is read into the twelve slots of the game's state when it is missing,
 * short, too long or damaged. Each test writes QUIBROLL.DAT into the test machine's own directory,
 * calls loadBestScores() and compares slots and flags, so the file has to be planted before the
 * load.
 */
#include "scores/best_scores_file.h"

#include <string>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "state/game.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::record;

class BestScoresFileTest : public ::testing::Test {
 protected:
  void plant(const std::string& bytes) { testing::writeBytes(machine.directory / "QUIBROLL.DAT", bytes); }
  // k is the slot number as the tests count it, 1 to 12, and indexes bestScores without a shift to
  // zero.
  const BestScore& slot(int k) const { return game.state.bestScores[static_cast<std::size_t>(k)]; }

  // Must stay declared before `game`, which is built on machine.pc: members are constructed in
  // this order and destroyed in reverse.
  testing::TestMachine machine;
  Game game{machine.pc};
};

TEST_F(BestScoresFileTest, WithoutAFileTheTableStaysEmpty) {
  loadBestScores(game);
  // The flag tells a missing file (0) from one that was there, which gives 1 even if no record in
  // it could be read.
  EXPECT_EQ(game.state.scoresFileFlag, 0);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(slot(k).initials, "");
    EXPECT_EQ(slot(k).time, "");
    EXPECT_EQ(slot(k).mazes, 0);
  }
}

TEST_F(BestScoresFileTest, FiveRecordsFillSlotsOneToFiveInFileOrder) {
  plant(record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12) + record("---", "0:00:00", 0) +
        record("---", "0:00:00", 0) + record("---", "0:00:00", 0));
  loadBestScores(game);
  EXPECT_EQ(game.state.scoresFileFlag, 1);
  EXPECT_EQ(slot(1).initials, "ABC");
  EXPECT_EQ(slot(1).time, "0:12:34");
  EXPECT_EQ(slot(1).mazes, 6);
  EXPECT_EQ(slot(2).initials, "XYZ");
  EXPECT_EQ(slot(2).mazes, 12);
  for (int k = 3; k <= 5; ++k) {
    EXPECT_EQ(slot(k).initials, "---");
    EXPECT_EQ(slot(k).time, "0:00:00");
    EXPECT_EQ(slot(k).mazes, 0);
  }
  EXPECT_EQ(slot(6).initials, "");
}

TEST_F(BestScoresFileTest, AShortFileGetsEmptyEntriesUpToTheFifthSlot) {
  plant(record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12));
  loadBestScores(game);
  EXPECT_EQ(slot(2).initials, "XYZ");
  for (int k = 3; k <= 5; ++k) {
    EXPECT_EQ(slot(k).initials, "---") << k;
    EXPECT_EQ(slot(k).time, "0:00:00") << k;
    EXPECT_EQ(slot(k).mazes, 0) << k;
  }
  EXPECT_EQ(slot(6).initials, "");
}

TEST_F(BestScoresFileTest, ALongFileFillsTheTwelveSlotsAndNoMore) {
  std::string bytes;
  // Every record has its own name and time, from P1 at 0:11:00 to P14 at 0:24:00, so a shifted
  // slot would show.
  for (int n = 1; n <= 14; ++n) bytes += record("P" + std::to_string(n), "0:" + std::to_string(10 + n) + ":00", 6);
  plant(bytes);
  loadBestScores(game);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(slot(k).initials, "P" + std::to_string(k));
    EXPECT_EQ(slot(k).time, "0:" + std::to_string(10 + k) + ":00");
  }
  // A thirteenth record would have been written past the table, over what follows it.
  EXPECT_EQ(game.state.qualifiesFlag, 0);
  EXPECT_EQ(game.state.scoresWindowFlag, 0);
  EXPECT_EQ(game.state.initials, "");
  EXPECT_EQ(game.state.initialsCount, 0);
}

// A damaged file is read as far as it goes rather than ending the game: the
// whole records before the damage are kept, the rest are empty entries.
TEST_F(BestScoresFileTest, AFileThatEndsInsideARecordIsReadAsFarAsItGoes) {
  struct Case {
    std::string bytes;
    int kept;
  };
  // `kept` counts the whole records before the damage. XYZ lacks its number of mazes, GHI's is not
  // a number, and JKL's 99999 is more than a signed sixteen-bit integer holds.
  for (const Case& c :
       {Case{"", 0}, Case{record("ABC", "0:12:34", 6) + "XYZ,0:30:00\r\n", 1},
        Case{record("ABC", "0:12:34", 6) + record("DEF", "0:20:00", 12) + "GHI,0:30:00,x6\r\n", 2},
        Case{record("ABC", "0:12:34", 6) + "JKL,0:40:00, 99999 \r\n", 1}, Case{std::string(3, '\0') + "\x01\xff", 0}}) {
    // Without a fresh state, ABC from an earlier case could pass for a record kept in this one.
    game.state = GameState{};
    plant(c.bytes);
    loadBestScores(game);
    EXPECT_EQ(game.state.scoresFileFlag, 1);
    if (c.kept >= 1) {
      EXPECT_EQ(slot(1).initials, "ABC");
    }
    if (c.kept >= 2) {
      EXPECT_EQ(slot(2).initials, "DEF");
    }
    for (int k = c.kept + 1; k <= 5; ++k) {
      EXPECT_EQ(slot(k).initials, "---") << k;
      EXPECT_EQ(slot(k).time, "0:00:00") << k;
      EXPECT_EQ(slot(k).mazes, 0) << k;
    }
    EXPECT_EQ(slot(6).initials, "") << "the damaged record is not half read into the table";
  }
}

}  // namespace
}  // namespace quib
