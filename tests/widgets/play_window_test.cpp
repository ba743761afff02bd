#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/pc_settings.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"
#include "widgets/windows.h"

namespace quib {
namespace {

using testing::cellsAre;
using testing::cellShows;
using testing::cellsText;
using testing::repeat;
using testing::TestMachine;
using testing::TestPlatform;

const std::string kSingleTop = "\xDA";  // single-line corners and lines
const char kSingleHorizontal = '\xC4';
const std::string kSingleTopRight = "\xBF";
const std::string kSingleVertical = "\xB3";
const std::string kSingleBottomLeft = "\xC0";
const std::string kSingleBottomRight = "\xD9";

class PlayWindowTest : public ::testing::Test {
 protected:
  PlayWindowTest() { m.pc.PLAYSCREEN(); }

  // A screen of solid white shows every cell a window paints, blanks included.
  void whiteScreen() {
    for (std::int16_t row = 1; row <= 25; ++row) m.pc.GPRINT(repeat(40, '\xDB'), row, 1, 3, 0, -1);
  }
  std::string text(int row, int column, int length, int foreground, int background) const {
    return cellsText(m.pc.playMemory(), row, column, length, foreground, background);
  }
  bool cells(int top, int left, int bottom, int right, int colour) const {
    return cellsAre(m.pc.playMemory(), top, left, bottom, right, colour);
  }

  TestMachine m;
  Windows windows{m.pc};
};

TEST_F(PlayWindowTest, StatusBoxFramesTheBottomThreeRows) {
  whiteScreen();
  windows.CWINDOW(24, 2, 24, 39, 1, 1, 0, 0, 0, 0, "", -1);
  EXPECT_EQ(text(23, 1, 40, 1, 0), kSingleTop + repeat(38, kSingleHorizontal) + kSingleTopRight);
  EXPECT_EQ(text(24, 1, 40, 1, 0), kSingleVertical + repeat(38, ' ') + kSingleVertical);
  EXPECT_EQ(text(25, 1, 40, 1, 0), kSingleBottomLeft + repeat(38, kSingleHorizontal) + kSingleBottomRight);
  EXPECT_TRUE(cells(24, 2, 24, 39, 0));
  EXPECT_TRUE(cells(1, 1, 22, 40, 3));
  EXPECT_FALSE(m.pc.cursorVisible());
}

TEST_F(PlayWindowTest, AnInteriorOfNoRowsPutsTheBottomLineRightUnderTheTop) {
  whiteScreen();
  // Maze 3's innermost rectangle: a blank frame two rows high.
  windows.CWINDOW(12, 12, 11, 24, 0, 1, 0, 0, 0, 0, "", -1);
  EXPECT_TRUE(cells(11, 11, 12, 25, 0));
  EXPECT_TRUE(cells(10, 1, 10, 40, 3));
  EXPECT_TRUE(cells(13, 1, 13, 40, 3));
  EXPECT_TRUE(cells(11, 10, 12, 10, 3));
  EXPECT_TRUE(cells(11, 26, 12, 26, 3));

  windows.CWINDOW(12, 12, 11, 24, 1, 1, 0, 0, 0, 0, "", -1);
  EXPECT_EQ(text(11, 11, 15, 1, 0), kSingleTop + repeat(13, kSingleHorizontal) + kSingleTopRight);
  EXPECT_EQ(text(12, 11, 15, 1, 0), kSingleBottomLeft + repeat(13, kSingleHorizontal) + kSingleBottomRight);
}

TEST_F(PlayWindowTest, AnInteriorOfNoColumnsLeavesTwoCharactersALine) {
  struct Case {
    std::int16_t style;
    std::string top, middle, bottom;
  };
  const std::vector<Case> cases = {
      {0, "  ", "  ", "  "},
      {1, "\xDA\xBF", "\xB3\xB3", "\xC0\xD9"},
      {2, "\xC9\xBB", "\xBA\xBA", "\xC8\xBC"},
      {3, "\xD6\xB7", "\xBA\xBA", "\xD3\xBD"},
      {4, "\xD5\xB8", "\xB3\xB3", "\xD4\xBE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    whiteScreen();
    windows.CWINDOW(5, 10, 7, 9, c.style, 1, 2, 0, 0, 0, "", -1);
    EXPECT_EQ(text(4, 9, 2, 1, 2), c.top);
    for (int row = 5; row <= 7; ++row) EXPECT_EQ(text(row, 9, 2, 1, 2), c.middle);
    EXPECT_EQ(text(8, 9, 2, 1, 2), c.bottom);
    EXPECT_TRUE(cells(4, 11, 8, 11, 3));
    EXPECT_TRUE(cells(4, 8, 8, 8, 3));
  }
}

TEST_F(PlayWindowTest, StyleZeroIsASolidRectangleOfTheBackground) {
  for (const std::int16_t background : {2, 0}) {
    SCOPED_TRACE(background);
    whiteScreen();
    windows.CWINDOW(5, 6, 8, 12, 0, 1, background, 0, 0, 0, "", -1);
    EXPECT_TRUE(cells(4, 5, 9, 13, background));
    EXPECT_TRUE(cells(3, 1, 3, 40, 3));
    EXPECT_TRUE(cells(10, 1, 10, 40, 3));
    EXPECT_TRUE(cells(4, 4, 9, 4, 3));
    EXPECT_TRUE(cells(4, 14, 9, 14, 3));
  }
}

TEST_F(PlayWindowTest, ATitleFitsWhenItLeavesOneHorizontalAndTheCorner) {
  // Interior 10 wide: the top line is 12 characters and holds a title of 7.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABCDEFG", kSingleTop + "[ABCDEFG]" + kSingleHorizontal + kSingleTopRight},
      {"ABCDEFGH", kSingleTop + repeat(10, kSingleHorizontal) + kSingleTopRight},
      {"", kSingleTop + repeat(10, kSingleHorizontal) + kSingleTopRight},
  };
  for (const auto& [title, topLine] : cases) {
    SCOPED_TRACE(title);
    whiteScreen();
    // Title colour -1: a fitting title shows inside its brackets in the frame's colours.
    windows.CWINDOW(3, 5, 4, 14, 1, 1, 2, 0, 0, -1, title, -1);
    EXPECT_EQ(text(2, 4, 12, 1, 2), topLine);
    EXPECT_TRUE(cells(2, 16, 2, 40, 3));
  }
}

TEST_F(PlayWindowTest, ATitleColourRedrawsTheTitleEvenWhenItDidNotFit) {
  whiteScreen();
  windows.CWINDOW(3, 5, 4, 14, 1, 1, 2, 0, 0, 3, "ABCDEFG", -1);
  EXPECT_EQ(text(2, 4, 2, 1, 2), kSingleTop + "[");
  EXPECT_EQ(text(2, 6, 7, 3, 2), "ABCDEFG");
  EXPECT_EQ(text(2, 13, 3, 1, 2), "]" + std::string(1, kSingleHorizontal) + kSingleTopRight);

  // Too long for the line: no brackets, and the title runs over the corner
  // and on past the frame.
  whiteScreen();
  windows.CWINDOW(3, 5, 4, 14, 1, 1, 2, 0, 0, 3, "ABCDEFGHIJKL", -1);
  EXPECT_EQ(text(2, 4, 2, 1, 2), kSingleTop + std::string(1, kSingleHorizontal));
  EXPECT_EQ(text(2, 6, 12, 3, 2), "ABCDEFGHIJKL");
  EXPECT_TRUE(cells(2, 18, 2, 40, 3));
}

TEST_F(PlayWindowTest, HelpMenuTopLineCellByCell) {
  windows.CWINDOW(5, 6, 19, 35, 1, 1, 2, 0, 0, 0, " HELP MENU ", -1);
  const PlayScreen& screen = m.pc.playMemory();
  EXPECT_TRUE(cellShows(screen, 4, 5, 218, 1, 2));
  EXPECT_TRUE(cellShows(screen, 4, 6, '[', 1, 2));
  EXPECT_EQ(text(4, 7, 11, 0, 2), " HELP MENU ");
  EXPECT_TRUE(cellShows(screen, 4, 18, ']', 1, 2));
  EXPECT_EQ(text(4, 19, 17, 1, 2), repeat(17, kSingleHorizontal));
  EXPECT_TRUE(cellShows(screen, 4, 36, 191, 1, 2));
  EXPECT_TRUE(cells(4, 1, 4, 4, 0));
  EXPECT_TRUE(cells(4, 37, 4, 40, 0));
  EXPECT_EQ(text(5, 5, 32, 1, 2), kSingleVertical + repeat(30, ' ') + kSingleVertical);
  EXPECT_EQ(text(20, 5, 32, 1, 2), kSingleBottomLeft + repeat(30, kSingleHorizontal) + kSingleBottomRight);
}

// A machine that keeps a copy of the play screen at every wait of the host:
// with snow suppression on, every GPRINT of a window waits once.
struct FilmedMachine {
  FilmedMachine() {
    platform.onSync = [this](Pc& now) { frames.push_back(now.playMemory()); };
  }
  TestPlatform platform;
  Pc pc{platform, PcSettings{}};  // touches no files
  std::vector<PlayScreen> frames;
};

using Cell = std::pair<int, int>;

// The cells where `code` in the given colours appears on one frame and was
// not on the frame before: one for each box drawn, in order.
std::vector<Cell> appearances(const std::vector<PlayScreen>& frames, int code, int foreground, int background) {
  std::vector<Cell> found;
  PlayScreen before;
  for (const PlayScreen& frame : frames) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 40; ++column) {
        if (cellShows(frame, row, column, code, foreground, background) &&
            !cellShows(before, row, column, code, foreground, background)) {
          found.emplace_back(row, column);
        }
      }
    }
    before = frame;
  }
  return found;
}

TEST(PlayWindowExplode, GrowsFromTheCentreInSixSteps) {
  FilmedMachine m;
  m.pc.PLAYSCREEN();
  Windows windows{m.pc};
  m.frames.clear();
  windows.CWINDOW(11, 3, 16, 34, 1, 1, 2, -1, 0, -1, "", 0);

  // First box: interior columns 16-21, rows 13-14; the frame one cell outside.
  const std::vector<Cell> topLefts = {{12, 15}, {11, 12}, {10, 9}, {10, 6}, {10, 3}, {10, 2}};
  const std::vector<Cell> bottomRights = {{15, 22}, {16, 25}, {17, 28}, {17, 31}, {17, 34}, {17, 35}};
  EXPECT_EQ(appearances(m.frames, 218, 1, 2), topLefts);
  EXPECT_EQ(appearances(m.frames, 217, 1, 2), bottomRights);

  // The end is the box drawn at once.
  TestMachine still;
  still.pc.PLAYSCREEN();
  Windows stillWindows{still.pc};
  stillWindows.CWINDOW(11, 3, 16, 34, 1, 1, 2, 0, 0, -1, "", -1);
  EXPECT_EQ(m.pc.playMemory().memory(), still.pc.playMemory().memory());
  EXPECT_EQ(still.pc.now(), 0);
  EXPECT_GT(m.pc.now(), 0);
}

TEST(PlayWindowExplode, ANarrowInteriorIsReachedInOneStep) {
  FilmedMachine m;
  m.pc.PLAYSCREEN();
  Windows windows{m.pc};
  m.frames.clear();
  windows.CWINDOW(10, 10, 12, 16, 2, 1, 2, -1, 0, -1, "", 0);
  // Seven columns by three rows: from the centre cell (11, 13) one step of
  // three columns and one row a side reaches the interior.
  const std::vector<Cell> topLefts = {{9, 9}};
  EXPECT_EQ(appearances(m.frames, 201, 1, 2), topLefts);
  const std::vector<Cell> bottomRights = {{13, 17}};
  EXPECT_EQ(appearances(m.frames, 188, 1, 2), bottomRights);
}

TEST_F(PlayWindowTest, AnInsideOutInteriorEndsTheExplodeInsteadOfHanging) {
  // Bottom above top - 1 can never be reached; the boxes stop once they stop growing.
  windows.CWINDOW(10, 10, 7, 20, 1, 1, 2, -1, 0, -1, "", -1);
  EXPECT_EQ(text(8, 9, 13, 1, 2), kSingleTop + repeat(11, kSingleHorizontal) + kSingleTopRight);
  EXPECT_EQ(text(9, 9, 13, 1, 2), kSingleBottomLeft + repeat(11, kSingleHorizontal) + kSingleBottomRight);
}

TEST_F(PlayWindowTest, AStyleOutsideTheTableRepeatsThePreviousLines) {
  // Nothing drawn yet: no lines to repeat, nothing changes.
  whiteScreen();
  const auto before = m.pc.playMemory().memory();
  windows.CWINDOW(12, 20, 12, 30, 7, 1, 0, 0, 0, -1, "", -1);
  EXPECT_EQ(m.pc.playMemory().memory(), before);

  windows.CWINDOW(3, 3, 4, 10, 2, 1, 0, 0, 0, -1, "AB", -1);
  whiteScreen();
  // Interior 11 wide, but the lines are the double ones of the last box, 10 long, title and all.
  windows.CWINDOW(12, 20, 13, 30, 7, 1, 0, 0, 0, -1, "", -1);
  EXPECT_EQ(text(11, 19, 10, 1, 0), "\xC9[AB]" + repeat(4, '\xCD') + "\xBB");
  EXPECT_EQ(text(12, 19, 10, 1, 0), "\xBA" + repeat(8, ' ') + "\xBA");
  EXPECT_EQ(text(13, 19, 10, 1, 0), "\xBA" + repeat(8, ' ') + "\xBA");
  EXPECT_EQ(text(14, 19, 10, 1, 0), "\xC8" + repeat(8, '\xCD') + "\xBC");
  EXPECT_TRUE(cells(11, 29, 14, 40, 3));
}

TEST_F(PlayWindowTest, TheShadowPaintsColourZeroLeftOfAndBelowTheFrame) {
  for (const std::int16_t shadow : {3, -2}) {
    SCOPED_TRACE(shadow);
    whiteScreen();
    windows.CWINDOW(5, 6, 7, 12, 1, 1, 2, 0, shadow, -1, "", -1);
    EXPECT_TRUE(cells(5, 3, 8, 4, 0));
    EXPECT_TRUE(cells(9, 3, 9, 12, 0));
    EXPECT_TRUE(cells(4, 3, 4, 4, 3));
    EXPECT_TRUE(cells(9, 13, 9, 40, 3));
    EXPECT_TRUE(cells(4, 2, 9, 2, 3));
    EXPECT_TRUE(cells(10, 1, 10, 40, 3));
    EXPECT_EQ(text(8, 5, 9, 1, 2), kSingleBottomLeft + repeat(7, kSingleHorizontal) + kSingleBottomRight);
  }
}

}  // namespace
}  // namespace quib
