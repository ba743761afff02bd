/*
 * Checks colour packing and the drawing of text, coloured rectangles and framed windows in an
 * emulated machine's text memory. Each test on the fixture starts from a screen filled with one
 * known cell, makes its calls and reads the cells back, so a stray write shows up as a changed
 * cell. GoogleTest builds the machine and its Windows object anew for each test. Tests that
 * compare two ways of drawing add a second machine, which has its own screen and clock. In the
 * drawing calls the last argument is 0 to wait before each write or -1 not to, and the argument
 * before it is the page.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "support/text_cells.h"
#include "widgets/windows.h"

namespace quib {
namespace {

using testing::attributesAre;
using testing::TestMachine;
using testing::textAt;

// The count must not be negative: the cast would turn -1 into a huge size and the string
// constructor would throw.
std::string repeat(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

class TextWindowTest : public ::testing::Test {
 protected:
  // A screen of "x" in yellow on blue shows every cell a window touches.
  TextWindowTest() { m.pc.textMemory().fill(TextScreen::Cell{'x', kUnder}); }

  // Yellow 14 in the low four bits on blue 1 above them: 1 * 16 + 14 = 0x1E.
  static constexpr int kUnder = 0x1E;
  const TextScreen& screen() const { return m.pc.textMemory(); }
  std::string text(int row, int column, int length) const { return textAt(screen(), row, column, length); }
  bool attributes(int top, int left, int bottom, int right, int attribute) const {
    return attributesAre(screen(), top, left, bottom, right, attribute);
  }

  // Members are built in declaration order, so the machine has to stay above the Windows object
  // whose initializer uses it.
  TestMachine m;
  Windows windows{m.pc};
};

// Bit 4 of the foreground becomes the blink bit, 128. For 17 on 1 that gives 128 + 1 * 16 + 1 =
// 145.
TEST(MakeAttr, ForegroundBackgroundAndBlink) {
  struct Case {
    std::int16_t foreground, background, attribute;
  };
  const std::vector<Case> cases = {
      {7, 0, 7},     {8, 0, 8},     {17, 1, 145},    // blinking blue on blue
      {15, 12, 207}, {7, 1, 0x17},  {7, 9, 0x97},    // a background of 8-15 blinks too
      {16, 0, 128},  {31, 15, 255}, {63, 16, 0x8F},  // only bits 0-4 of the foreground and 0-3 of the background count
      {47, 0, 15},   {-1, -1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
    EXPECT_EQ(MAKEATTR(c.foreground, c.background), c.attribute);
  }
}

TEST_F(TextWindowTest, TprintAttrWritesConsecutiveCellsOnToTheNextRow) {
  // A and B land in columns 79 and 80 of row 1, C and D in columns 1 and 2 of row 2. The five-cell
  // read from column 78 crosses the row end in the same way.
  TPRINTATTR(m.pc, "ABCD", 1, 79, 0x4F, 0, -1);
  EXPECT_EQ(text(1, 78, 5), "xABCD");
  EXPECT_TRUE(attributes(1, 79, 1, 80, 0x4F));
  EXPECT_TRUE(attributes(2, 1, 2, 2, 0x4F));
  EXPECT_TRUE(attributes(2, 3, 2, 80, kUnder));
  EXPECT_TRUE(attributes(1, 1, 1, 78, kUnder));

  // This is a copy, so it keeps the cell as it was before the empty string is written.
  const auto before = screen().at(1, 1);
  TPRINTATTR(m.pc, "", 1, 1, 0x70, 0, -1);
  EXPECT_EQ(screen().at(1, 1).attribute, before.attribute);
  EXPECT_EQ(screen().at(1, 1).character, before.character);
}

TEST_F(TextWindowTest, PagesLie2048CellsApart) {
  TPRINTATTR(m.pc, "P", 1, 1, 0x2A, 1, -1);
  FILLATTR(m.pc, 2, 1, 2, 1, 0x3B, 2, -1);
  // A page shows 25 * 80 = 2000 cells but starts 2048 after the one before it. Row 2, column 1 of
  // page 2 is therefore cell 2 * 2048 + 80.
  EXPECT_EQ(screen().at(2048).character, 'P');
  EXPECT_EQ(screen().at(2048).attribute, 0x2A);
  EXPECT_EQ(screen().at(4096 + 80).attribute, 0x3B);
  EXPECT_TRUE(attributes(1, 1, 25, 80, kUnder));
}

TEST_F(TextWindowTest, FillAttrColoursARectangleAndKeepsItsCharacters) {
  FILLATTR(m.pc, 3, 5, 4, 7, 0x70, 0, -1);
  EXPECT_TRUE(attributes(3, 5, 4, 7, 0x70));
  EXPECT_TRUE(attributes(2, 1, 2, 80, kUnder));
  EXPECT_TRUE(attributes(5, 1, 5, 80, kUnder));
  EXPECT_TRUE(attributes(3, 4, 4, 4, kUnder));
  EXPECT_TRUE(attributes(3, 8, 4, 8, kUnder));
  EXPECT_EQ(text(3, 5, 3), "xxx");
}

TEST_F(TextWindowTest, SnowSuppressionWaitsPerCellAndChangesNothingElse) {
  TestMachine other;
  other.pc.textMemory().fill(TextScreen::Cell{'x', kUnder});
  TPRINTATTR(m.pc, repeat(157, '#'), 3, 1, 0x4F, 0, -1);
  FILLATTR(m.pc, 10, 1, 11, 80, 0x70, 0, -1);
  TPRINTATTR(other.pc, repeat(157, '#'), 3, 1, 0x4F, 0, 0);
  FILLATTR(other.pc, 10, 1, 11, 80, 0x70, 0, 0);
  // Writes without the wait take no emulated time, so the clock of this machine has not moved.
  EXPECT_EQ(m.pc.now(), 0);
  // 157 + 160 writes, one a scan line of 1/15700 s.
  EXPECT_EQ(other.pc.now(), 317 * kSecond / 15700);
  for (int cell = 0; cell < 2000; ++cell) {
    EXPECT_EQ(screen().at(cell).character, other.pc.textMemory().at(cell).character);
    EXPECT_EQ(screen().at(cell).attribute, other.pc.textMemory().at(cell).attribute);
  }
}

TEST_F(TextWindowTest, ExitScreenFrame) {
  // The coordinates give the interior, and the frame lies one cell outside it: rows 3 to 21 and
  // columns 3 to 78 put the corners at (2, 2) and (22, 79). With an empty title the top line has
  // no brackets, and title colour 0 leaves it in the window's own attribute.
  windows.WINDOW(3, 3, 21, 78, 2, 7, 0, 0, 0, 0, "", 0, -1);
  EXPECT_EQ(text(2, 2, 78), "\xC9" + repeat(76, '\xCD') + "\xBB");
  for (int row = 3; row <= 21; ++row) EXPECT_EQ(text(row, 2, 78), "\xBA" + repeat(76, ' ') + "\xBA");
  EXPECT_EQ(text(22, 2, 78), "\xC8" + repeat(76, '\xCD') + "\xBC");
  EXPECT_TRUE(attributes(2, 2, 22, 79, 7));
  EXPECT_TRUE(attributes(1, 1, 1, 80, kUnder));
  EXPECT_TRUE(attributes(23, 1, 25, 80, kUnder));
  EXPECT_TRUE(attributes(2, 1, 22, 1, kUnder));
  EXPECT_TRUE(attributes(2, 80, 22, 80, kUnder));
  EXPECT_FALSE(m.pc.cursorVisible());
}

TEST_F(TextWindowTest, TheTitleIsShownOnlyWhenItFits) {
  struct Case {
    std::string title;
    std::int16_t titleColour;
    std::string topLine;
    int titleAttribute;
  };
  // Interior 10 wide, white on blue; the title colour is yellow.
  const std::vector<Case> cases = {
      {"ABCDEFG", 14, "\xDA[ABCDEFG]\xC4\xBF", 0x1E},
      {"ABCDEFG", -1, "\xDA[ABCDEFG]\xC4\xBF", 0x17},
      // Too long: unlike the play screen's window, no title at all.
      {"ABCDEFGH", 14, "\xDA" + repeat(10, '\xC4') + "\xBF", 0x17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " in " + std::to_string(c.titleColour));
    // Refilled for each case, or cells from the previous window would remain and hide a missing
    // write.
    m.pc.textMemory().fill(TextScreen::Cell{'x', kUnder});
    windows.WINDOW(5, 10, 6, 19, 1, 7, 1, 0, 0, c.titleColour, c.title, 0, -1);
    EXPECT_EQ(text(4, 9, 12), c.topLine);
    EXPECT_TRUE(attributes(4, 9, 4, 10, 0x17));
    // Only the title's letters take its colour; the brackets in columns 10 and 18 stay in the
    // frame's. A title colour of -1 leaves the letters in the frame's attribute as well.
    EXPECT_TRUE(attributes(4, 11, 4, 17, c.titleAttribute));
    EXPECT_TRUE(attributes(4, 18, 4, 20, 0x17));
    EXPECT_EQ(text(4, 21, 60), repeat(60, 'x'));
  }
}

TEST_F(TextWindowTest, AStyleOutsideTheTableIsABlankFrame) {
  // Drawn first in a style that has a frame, so a border carried over from an earlier call would
  // show up in the second window.
  windows.WINDOW(3, 3, 4, 10, 2, 7, 0, 0, 0, -1, "", 0, -1);
  windows.WINDOW(12, 20, 13, 30, 7, 7, 4, 0, 0, -1, "", 0, -1);
  for (int row = 11; row <= 14; ++row) EXPECT_EQ(text(row, 19, 13), repeat(13, ' '));
  EXPECT_TRUE(attributes(11, 19, 14, 31, 0x47));
  EXPECT_EQ(text(11, 18, 1), "x");
  EXPECT_EQ(text(11, 32, 1), "x");
}

TEST_F(TextWindowTest, ColourShadowsRecolourTheCellsUnderThem) {
  struct Case {
    std::int16_t shadow;
    int attribute;
  };
  for (const Case& c : std::vector<Case>{{-2, 8}, {-1, 0}}) {
    SCOPED_TRACE(c.shadow);
    m.pc.textMemory().fill(TextScreen::Cell{'x', kUnder});
    windows.WINDOW(5, 10, 7, 20, 1, 7, 1, 0, c.shadow, -1, "", 0, -1);
    // The frame covers rows 4 to 8 and columns 9 to 21. Its shadow is that rectangle moved two
    // columns left and one row down, seen only where the window does not cover it: columns 7 and 8
    // beside it and row 9 below.
    EXPECT_TRUE(attributes(5, 7, 8, 8, c.attribute));
    // The bottom strip stops one column short of the frame's right side.
    EXPECT_TRUE(attributes(9, 7, 9, 19, c.attribute));
    EXPECT_TRUE(attributes(9, 20, 9, 22, kUnder));
    EXPECT_TRUE(attributes(4, 7, 4, 8, kUnder));
    EXPECT_TRUE(attributes(5, 6, 9, 6, kUnder));
    EXPECT_TRUE(attributes(10, 1, 10, 80, kUnder));
    EXPECT_EQ(text(5, 7, 2), "xx");
    EXPECT_EQ(text(9, 7, 13), repeat(13, 'x'));
  }
}

// The order of the calls matters here, since each window with such a shadow takes the attribute
// left by the shadow before it: -7 gets the 8 set by -2, and -3 gets 0x70.
TEST_F(TextWindowTest, AnyOtherNegativeShadowKeepsTheLastAttribute) {
  // Nothing remembered yet: black.
  windows.WINDOW(5, 10, 7, 20, 1, 7, 1, 0, -5, -1, "", 0, -1);
  EXPECT_TRUE(attributes(5, 7, 8, 8, 0));
  windows.WINDOW(5, 50, 7, 60, 1, 7, 1, 0, -2, -1, "", 0, -1);
  windows.WINDOW(15, 10, 17, 20, 1, 7, 1, 0, -7, -1, "", 0, -1);
  EXPECT_TRUE(attributes(15, 7, 18, 8, 8));
  EXPECT_TRUE(attributes(19, 7, 19, 19, 8));
  // A shade shadow's attribute is remembered too.
  windows.WINDOW(5, 30, 5, 40, 1, 7, 1, 0, 0x70, -1, "", 0, -1);
  windows.WINDOW(15, 50, 17, 60, 1, 7, 1, 0, -3, -1, "", 0, -1);
  EXPECT_TRUE(attributes(15, 47, 18, 48, 0x70));
}

TEST_F(TextWindowTest, APositiveShadowIsShadeCharactersInThatAttribute) {
  windows.WINDOW(5, 10, 7, 20, 1, 7, 1, 0, 0x70, -1, "", 0, -1);
  // Unlike the colour shadows, which keep the x already there, this one replaces the characters
  // too.
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(text(row, 7, 2), "\xB0\xB0");
  EXPECT_EQ(text(9, 7, 14), repeat(13, '\xB0') + "x");
  EXPECT_TRUE(attributes(5, 7, 8, 8, 0x70));
  EXPECT_TRUE(attributes(9, 7, 9, 19, 0x70));
  EXPECT_EQ(text(4, 7, 2), "xx");
  EXPECT_TRUE(attributes(9, 20, 9, 22, kUnder));
}

TEST_F(TextWindowTest, ExplodeEndsWithTheWindowDrawnAtOnce) {
  TestMachine still;
  Windows stillWindows{still.pc};
  still.pc.textMemory().fill(TextScreen::Cell{'x', kUnder});
  stillWindows.WINDOW(11, 3, 16, 34, 2, 15, 4, 0, -2, 14, " QUIBROLL ", 0, -1);
  windows.WINDOW(11, 3, 16, 34, 2, 15, 4, -1, -2, 14, " QUIBROLL ", 0, -1);
  // Only the finished screens are compared, over the 2000 cells of page 0; the steps of the
  // explosion are not checked.
  for (int cell = 0; cell < 2000; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(screen().at(cell).character, still.pc.textMemory().at(cell).character);
    EXPECT_EQ(screen().at(cell).attribute, still.pc.textMemory().at(cell).attribute);
  }
}

}  // namespace
}  // namespace quib
