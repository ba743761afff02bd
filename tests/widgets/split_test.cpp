#include "widgets/split.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "support/text_cells.h"

namespace quib {
namespace {

using testing::attributesAre;
using testing::TestMachine;
using testing::textAt;

constexpr std::uint8_t kWhiteOnBlue = 0x17;

class SplitTest : public ::testing::Test {
 protected:
  // Row r holds the letter 'A' + r - 1 in every column, white on blue.
  SplitTest() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        screen().put(TextScreen::cellIndex(row, column),
                     TextScreen::Cell{static_cast<std::uint8_t>('A' + row - 1), kWhiteOnBlue});
      }
    }
  }
  TextScreen& screen() { return m.pc.textMemory(); }
  std::string text(int row, int column, int length) { return textAt(screen(), row, column, length); }
  bool attributes(int top, int left, int bottom, int right, int attribute) {
    return attributesAre(screen(), top, left, bottom, right, attribute);
  }
  void colour(int row, int column, std::uint8_t attribute) {
    screen().putAttribute(TextScreen::cellIndex(row, column), attribute);
  }

  TestMachine m;
};

TEST_F(SplitTest, TheScreenHas25Rows) { EXPECT_EQ(TEXTROWS(m.pc), 25); }

TEST_F(SplitTest, ScrollDownMovesTheRowsOfTheRectangleOnly) {
  colour(3, 5, 0x4F);
  SCROLLDOWN(m.pc, 3, 5, 6, 8, 1);
  EXPECT_EQ(text(3, 4, 6), "C    C");
  EXPECT_EQ(text(4, 4, 6), "DCCCCD");
  EXPECT_EQ(text(6, 4, 6), "FEEEEF");
  EXPECT_EQ(text(7, 4, 6), "GGGGGG");
  EXPECT_EQ(text(2, 4, 6), "BBBBBB");
  // The new top row takes the colours of the top-left cell; the cell's own
  // colours moved down with it.
  EXPECT_TRUE(attributes(3, 5, 3, 8, 0x4F));
  EXPECT_TRUE(attributes(4, 6, 6, 8, kWhiteOnBlue));
  EXPECT_EQ(screen().at(4, 5).attribute, 0x4F);
  EXPECT_EQ(screen().at(5, 5).attribute, kWhiteOnBlue);
  EXPECT_EQ(m.pc.cursorRow(), 3);
  EXPECT_EQ(m.pc.cursorColumn(), 5);
}

TEST_F(SplitTest, ScrollUpMovesTheRowsOfTheRectangleOnly) {
  colour(10, 20, 0x2E);
  SCROLLUP(m.pc, 10, 20, 14, 30, 2);
  EXPECT_EQ(text(10, 19, 13), "J" + std::string(11, 'L') + "J");
  EXPECT_EQ(text(12, 19, 13), "L" + std::string(11, 'N') + "L");
  EXPECT_EQ(text(13, 19, 13), "M" + std::string(11, ' ') + "M");
  EXPECT_EQ(text(14, 19, 13), "N" + std::string(11, ' ') + "N");
  EXPECT_EQ(text(15, 19, 13), std::string(13, 'O'));
  EXPECT_TRUE(attributes(13, 20, 14, 30, 0x2E));
  EXPECT_TRUE(attributes(10, 20, 12, 30, kWhiteOnBlue));
  EXPECT_EQ(m.pc.cursorRow(), 10);
  EXPECT_EQ(m.pc.cursorColumn(), 20);
}

TEST_F(SplitTest, ScrollingByTheHeightOrMoreBlanksTheRectangle) {
  for (const std::int16_t lines : {4, 5, 100}) {
    SCOPED_TRACE(lines);
    colour(20, 40, static_cast<std::uint8_t>(lines));
    SCROLLDOWN(m.pc, 20, 40, 23, 50, lines);
    for (int row = 20; row <= 23; ++row) {
      const std::string edge(1, static_cast<char>('A' + row - 1));
      EXPECT_EQ(text(row, 39, 13), edge + std::string(11, ' ') + edge);
    }
    EXPECT_TRUE(attributes(20, 40, 23, 50, lines));
    SCROLLUP(m.pc, 20, 40, 23, 50, lines);
    EXPECT_TRUE(attributes(20, 40, 23, 50, lines));
    EXPECT_EQ(text(24, 40, 11), std::string(11, 'X'));
    EXPECT_EQ(text(19, 40, 11), std::string(11, 'S'));
  }
}

TEST_F(SplitTest, SplitBlanksEveryCellAndLeavesTheCursorOnTheLastBand) {
  SPLIT(m.pc);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_TRUE(attributes(1, 1, 25, 80, kWhiteOnBlue));
  EXPECT_EQ(m.pc.cursorRow(), 1);
  EXPECT_EQ(m.pc.cursorColumn(), 61);
}

TEST_F(SplitTest, ABlankScreenStaysBlank) {
  screen().fill(TextScreen::Cell{' ', kWhiteOnBlue});
  SPLIT(m.pc);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_TRUE(attributes(1, 1, 25, 80, kWhiteOnBlue));
}

TEST_F(SplitTest, TheTopLeftColoursFlowIntoEachBand) {
  // A block at the top of band 1 keeps filling it as it scrolls down: every
  // new top row takes the block's colours.
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 5; ++column) colour(row, column, 0x4F);
  }
  // Band 2 scrolls up: its new bottom row takes the colours that have just
  // reached its top-left cell, so in the end each row has the colours its
  // first cell had.
  colour(2, 21, 0x2E);
  colour(3, 21, 0x3B);
  SPLIT(m.pc);
  EXPECT_TRUE(attributes(1, 1, 25, 20, 0x4F));
  EXPECT_TRUE(attributes(1, 21, 1, 40, kWhiteOnBlue));
  EXPECT_TRUE(attributes(2, 21, 2, 40, 0x2E));
  EXPECT_TRUE(attributes(3, 21, 3, 40, 0x3B));
  EXPECT_TRUE(attributes(4, 21, 25, 40, kWhiteOnBlue));
  EXPECT_TRUE(attributes(1, 41, 25, 80, kWhiteOnBlue));
}

}  // namespace
}  // namespace quib
