/*
 * Runs the best-scores table, the course total and the no-scores notice on an emulated PC and
 * reads the result back from the screen cells. The fixture puts the machine in its play screen; a
 * test then fills fields of the game state, calls one display function and compares text in exact
 * colours. Time is emulated, and a key wait with nothing queued throws, so a test either queues
 * its key beforehand or shows that the display never waits. What is visible only during a call is
 * captured through the platform's callbacks.
 */
#include "scores/score_displays.h"

#include <string>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "state/game.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

class ScoreDisplaysTest : public ::testing::Test {
 protected:
  ScoreDisplaysTest() {
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = -1;
  }
  // Slots keep the numbers shown on screen, 1 to 5, with no shift to a zero base.
  BestScore& slot(int k) { return game.state.bestScores[static_cast<std::size_t>(k)]; }
  // A glyph in other colours reads as '?', so comparing the text checks the colours too. A blank
  // has background pixels only, so its foreground goes unchecked.
  std::string play(int row, int column, int length, int foreground, int background) const {
    return testing::playText(machine.pc, row, column, length, foreground, background);
  }

  // The machine must be declared before the game, which is built on its pc and must be destroyed
  // first.
  testing::TestMachine machine;
  Game game{machine.pc};
};

TEST(ScoreLine, SlotInitialsTimeAndMazes) {
  struct Case {
    std::int16_t slot;
    BestScore record;
    const char* line;
  };
  for (const Case& c : {
           // With both strings empty, the last case keeps the three pairs of separating blanks,
           // hence six blanks after the colon.
           Case{1, {"ABC", "0:12:34", 6}, " 1:  ABC  0:12:34  6/MAZES "},
           Case{2, {"---", "0:00:00", 0}, " 2:  ---  0:00:00  0/MAZES "},
           Case{5, {"XYZ", "1:36:00", 12}, " 5:  XYZ  1:36:00  12/MAZES "},
           Case{3, {"", "", 0}, " 3:      0/MAZES "},
       }) {
    EXPECT_EQ(scoreLine(c.slot, c.record), c.line);
  }
  EXPECT_EQ(scoreLine(1, {"ABC", "0:12:34", 6}).size(), 27u);
  EXPECT_EQ(scoreLine(1, {"ABC", "0:12:34", 12}).size(), 28u);
}

TEST_F(ScoreDisplaysTest, TheCourseEndFormWritesFiveLinesAndDoesNotWait) {
  slot(1) = {"ABC", " 0:12:34 ", 6};
  slot(2) = {"XYZ", "0:30:00", 12};
  for (int k = 3; k <= 5; ++k) slot(k) = {"---", "0:00:00", 0};
  bestScoresDisplay(game);             // no key is queued: a wait would end the test
  EXPECT_EQ(slot(1).time, "0:12:34");  // trimmed where it is kept
  // Row 13 is checked in three pieces, columns 5-7, 8-21 and 22-36, because the title has a
  // foreground of its own.
  EXPECT_EQ(play(13, 5, 3, 3, 2), "   ");
  EXPECT_EQ(play(13, 8, 14, 0, 2), " BEST SCORES: ");
  EXPECT_EQ(play(13, 22, 15, 3, 2), std::string(15, ' '));
  EXPECT_EQ(play(15, 10, 27, 3, 2), " 1:  ABC  0:12:34  6/MAZES ");
  EXPECT_EQ(play(16, 10, 28, 3, 2), " 2:  XYZ  0:30:00  12/MAZES ");
  for (int k = 3; k <= 5; ++k) {
    EXPECT_EQ(play(14 + k, 10, 27, 3, 2), " " + std::to_string(k) + ":  ---  0:00:00  0/MAZES ");
  }
  EXPECT_EQ(play(21, 13, 15, 3, 0), std::string(15, ' '));  // no " PRESS ANY KEY "
}

TEST_F(ScoreDisplaysTest, AnEmptyTableShowsNumbersAndNoMazes) {
  bestScoresDisplay(game);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(play(14 + k, 10, 17, 3, 2), " " + std::to_string(k) + ":      0/MAZES ");
}

TEST_F(ScoreDisplaysTest, ThePlayFormDrawsItsWindowAndWaitsForAFreshKey) {
  for (int k = 1; k <= 4; ++k) slot(k) = {"ABC", "0:12:34", 6};
  slot(5) = {"XYZ", "1:30:00", 12};
  game.state.scoresWindowFlag = 1;
  // If this key ended the wait, the clock would not reach the five seconds at which the space
  // arrives.
  machine.pc.keyBuffer().push(KeyPress{'B', 48, 0});  // typed before the window appeared
  machine.platform.press(' ', 5 * kSecond);
  std::string pressAnyKey;
  // Read during the wait, because the checks below run only after the display has returned.
  // Without a wait the string stays empty and the test fails.
  machine.platform.onKeyWait = [&](Pc& pc) { pressAnyKey = testing::playText(pc, 21, 13, 15, 0, 2); };
  bestScoresDisplay(game);
  EXPECT_EQ(pressAnyKey, " PRESS ANY KEY ");
  EXPECT_EQ(machine.pc.now(), 5 * kSecond);
  EXPECT_TRUE(machine.pc.keyBuffer().empty());
  EXPECT_EQ(game.state.scoresWindowFlag, 0);
  // The double frame in colour 1 on 2 around rows 12-21, columns 4-36.
  EXPECT_EQ(play(11, 3, 1, 1, 2), "\xC9");
  EXPECT_EQ(play(22, 37, 1, 1, 2), "\xBC");
  // Row 14 lies between the title and the first score line, so the frame is whole there.
  EXPECT_EQ(play(14, 37, 1, 1, 2), "\xBA");
  // A twelve-maze line paints its trailing blank over the right side of the frame.
  EXPECT_EQ(play(19, 10, 28, 3, 2), " 5:  XYZ  1:30:00  12/MAZES ");
}

TEST_F(ScoreDisplaysTest, TheCourseTotalShowsMinutesAndSecondsOrNoTotal) {
  struct Case {
    const char* total;
    std::int16_t forfeit;
    int column;
    const char* text;
  };
  // The total shows only the last five characters, so 01:05:00 appears as 05:00. A set forfeit
  // flag replaces it with a wider text that starts two columns earlier.
  for (const Case& c : {Case{"00:03:07", 0, 27, "TOTAL:03:07"}, Case{"01:05:00", 0, 27, "TOTAL:05:00"},
                        Case{"00:03:07", 1, 25, " NO TOTAL TIME "}}) {
    // Clearing keeps one case's text from satisfying or spoiling the next case's checks, including
    // those of the neighbouring cells.
    machine.pc.CLEARSCREEN();
    game.state.courseTotal = c.total;
    game.state.forfeitFlag = c.forfeit;
    courseTotalDisplay(game);
    const int length = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(play(24, c.column, length, 3, 0), c.text) << c.total << " " << c.forfeit;
    EXPECT_EQ(play(24, c.column - 1, 1, 3, 0), " ");       // nothing before it
    EXPECT_EQ(play(24, c.column + length, 1, 3, 0), " ");  // nor after it
  }
}

TEST_F(ScoreDisplaysTest, TheNoScoresNoticeHoldsTheClockAndAlwaysSounds) {
  game.state.soundFlag = 1;
  machine.pc.SETCLOCK("10:20:30");
  std::string notice;
  machine.platform.onSync = [&](Pc& pc) {
    // Text read from 24 cells is never empty, so this keeps the first waiting point and ignores
    // later ones.
    if (notice.empty()) notice = testing::playText(pc, 24, 7, 24, 3, 0);
  };
  const Nanos start = machine.pc.now();
  noScoresNotice(game);
  EXPECT_EQ(notice, " NO SCORES RECORDED YET ");
  ASSERT_EQ(machine.platform.tones.size(), 1u);
  EXPECT_EQ(machine.platform.tones[0].hertz, 1000);
  EXPECT_EQ(machine.platform.tones[0].length, ticksToNanos(3));
  // About two seconds of emulated time pass, with a tenth allowed below, yet the clock must still
  // read what was set before the call.
  EXPECT_GE(machine.pc.now() - start, 2 * kSecond - kSecond / 10);
  EXPECT_EQ(machine.pc.READCLOCK(), "10:20:30");
  EXPECT_EQ(game.state.lastClockReading, "10:20:30");
  // The status row is left empty, in its single frame.
  EXPECT_EQ(play(24, 2, 38, 3, 0), std::string(38, ' '));
  EXPECT_EQ(play(23, 1, 1, 1, 0), "\xDA");
  EXPECT_EQ(play(25, 40, 1, 1, 0), "\xD9");
}

}  // namespace
}  // namespace quib
