#include <string>

#include <gtest/gtest.h>

#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

int colourAt(const Pc& pc, int x, int y) {
  return pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

// Both corners are inclusive; a rectangle with its corners swapped is empty and gives true.
bool rectIs(const Pc& pc, int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (colourAt(pc, x, y) != colour) return false;
  return true;
}

// Each test gets a fresh machine whose untouched pixels read 0, which the tests rely on to spot
// stray writes.
class PlayScreenTest : public ::testing::Test {
 protected:
  PlayScreenTest() {
    m.pc.PLAYSCREEN();
    m.pc.SETCOLORS(1, 1);
  }
  TestMachine m;
};

TEST_F(PlayScreenTest, BlockCharactersPaintWholeCellsInTheirColours) {
  m.pc.GPRINT("\xDB", 3, 2, 2, 0, -1);
  EXPECT_TRUE(rectIs(m.pc, 8, 16, 15, 23, 2));
  m.pc.GPRINT("\xDC", 3, 2, 2, 0, -1);
  EXPECT_TRUE(rectIs(m.pc, 8, 16, 15, 19, 0));
  EXPECT_TRUE(rectIs(m.pc, 8, 20, 15, 23, 2));
  // Neighbouring cells are untouched.
  EXPECT_TRUE(rectIs(m.pc, 0, 16, 7, 23, 0));
  EXPECT_TRUE(rectIs(m.pc, 16, 16, 23, 23, 0));
}

TEST_F(PlayScreenTest, ColoursAreTakenModuloFour) {
  m.pc.GPRINT("\xDE", 5, 5, 7, 4, -1);  // right half: foreground 7 acts as 3, background 4 as 0
  EXPECT_TRUE(rectIs(m.pc, 32, 32, 35, 39, 0));
  EXPECT_TRUE(rectIs(m.pc, 36, 32, 39, 39, 3));
}

TEST_F(PlayScreenTest, BlanksEraseAndAnEmptyTextChangesNothing) {
  m.pc.GPRINT(std::string(40, '\xDB'), 16, 1, 2, 0, -1);
  const auto before = m.pc.playMemory().memory();
  m.pc.GPRINT("", 16, 1, 3, 3, -1);
  EXPECT_EQ(m.pc.playMemory().memory(), before);
  m.pc.GPRINT("     ", 16, 1, 3, 0, -1);
  EXPECT_TRUE(rectIs(m.pc, 0, 120, 39, 127, 0));
  EXPECT_TRUE(rectIs(m.pc, 40, 120, 319, 127, 2));
  // GPRINTFG takes no background: its blanks still clear the cells, here the colour 2 blocks, to
  // 0.
  m.pc.GPRINTFG("  ", 16, 6, 1, -1);
  EXPECT_TRUE(rectIs(m.pc, 40, 120, 55, 127, 0));
}

TEST_F(PlayScreenTest, GlyphPixelsFollowTheFontBitsLeftmostFirst) {
  // Background 1 tells a cleared pixel from one never drawn, which would read 0.
  m.pc.GPRINT("A", 1, 1, 3, 1, -1);
  for (int g = 0; g < 8; ++g) {
    for (int k = 0; k < 8; ++k) {
      const bool set = testing::glyphBit('A', g, k);
      EXPECT_EQ(colourAt(m.pc, k, g), set ? 3 : 1) << k << "," << g;
    }
  }
}

TEST_F(PlayScreenTest, TextPastColumnFortyLandsTwoPixelLinesLowerAtTheLeftEdge) {
  // The last two of 36 lower-half blocks from column 7 run past the edge.
  m.pc.GPRINT(std::string(36, '\xDC'), 1, 7, 2, 0, -1);
  EXPECT_TRUE(rectIs(m.pc, 48, 0, 319, 3, 0));
  EXPECT_TRUE(rectIs(m.pc, 48, 4, 319, 7, 2));
  EXPECT_TRUE(rectIs(m.pc, 0, 2, 15, 5, 0));
  EXPECT_TRUE(rectIs(m.pc, 0, 6, 15, 9, 2));
  EXPECT_TRUE(rectIs(m.pc, 16, 0, 47, 9, 0));
  EXPECT_TRUE(rectIs(m.pc, 0, 0, 15, 1, 0));
}

TEST_F(PlayScreenTest, WritesPastTheEndOfScreenMemoryAreDropped) {
  // Row 25 past column 40 would run off the end of the adapter's 16 KiB.
  m.pc.GPRINT(std::string(60, '\xDB'), 25, 1, 2, 0, -1);
  EXPECT_TRUE(rectIs(m.pc, 0, 192, 319, 199, 2));
  EXPECT_EQ(colourAt(m.pc, -1, 0), 0);
  EXPECT_EQ(colourAt(m.pc, 320, 0), 0);
  EXPECT_EQ(colourAt(m.pc, 0, 200), 0);
}

TEST_F(PlayScreenTest, SnowSuppressionChangesOnlyTheTimeTaken) {
  TestMachine other;
  other.pc.PLAYSCREEN();
  const std::string line(40, 'X');
  m.pc.GPRINT(line, 7, 1, 3, 2, -1);
  EXPECT_EQ(m.pc.now(), 0);
  other.pc.GPRINT(line, 7, 1, 3, 2, 0);
  EXPECT_EQ(other.pc.playMemory().memory(), m.pc.playMemory().memory());
  // 320 glyph rows at one scan line each.
  EXPECT_EQ(other.pc.now(), 320 * kSecond / 15700);
}

TEST_F(PlayScreenTest, SpritesReplaceAllSixtyFourPixels) {
  // Two words come before the eight rows, and each row is stored low byte first: 16385 is 0x4001,
  // so the bytes 01 40 give the pixels 0 0 0 1 1 0 0 0.
  const Sprite ball{{16, 8, 0, 16385, 4100, -15341, -15341, 4100, 16385, 0}};
  m.pc.GPRINT(std::string(3, '\xDB'), 3, 2, 2, 0, -1);
  m.pc.PUTSPRITE(13, 20, ball);
  EXPECT_EQ(colourAt(m.pc, 16, 21), 1);
  EXPECT_EQ(colourAt(m.pc, 16, 23), 3);
  EXPECT_EQ(colourAt(m.pc, 13, 20), 0);
  EXPECT_EQ(colourAt(m.pc, 12, 20), 2);  // outside the square
  EXPECT_EQ(colourAt(m.pc, 21, 20), 2);
  const Sprite blank{{16, 8, 0, 0, 0, 0, 0, 0, 0, 0}};
  m.pc.PUTSPRITE(13, 20, blank);
  EXPECT_TRUE(rectIs(m.pc, 13, 20, 20, 27, 0));
}

TEST_F(PlayScreenTest, SaveAreaHoldsEvenLinesThenOddLinesAndRestoresAnyNumberOfTimes) {
  m.pc.GPRINT("Q", 1, 1, 3, 0, -1);
  m.pc.playMemory().setPixel(0, 1, 2);
  SaveArea area;
  m.pc.SAVESCREEN(area, -1);
  const auto saved = m.pc.playMemory().memory();
  EXPECT_EQ(area.bytes[0], saved[0]);
  // The 192 bytes from 8000 to 8191 show on no line and are skipped, so the odd lines follow
  // directly.
  EXPECT_EQ(area.bytes[8000], saved[8192]);
  EXPECT_EQ(area.bytes[8000] >> 6, 2);  // pixel (0, 1)

  m.pc.GPRINT(std::string(40, '\xDB'), 1, 1, 1, 0, -1);
  m.pc.RESTORESCREEN(area, -1);
  EXPECT_EQ(m.pc.playMemory().memory(), saved);
  m.pc.CLEARSCREEN();
  m.pc.RESTORESCREEN(area, 0);
  EXPECT_EQ(m.pc.playMemory().memory(), saved);
  EXPECT_EQ(m.pc.now(), 8000 * kSecond / 15700);  // about half a second with snow suppression on
}

// The four images of the game, and their pictures decoded by hand.
struct SpriteCase {
  const char* name;
  Sprite image;
  const char* rows[6];
};

TEST(Sprite, DecodesTheGamesImagesRowByRow) {
  const SpriteCase cases[] = {
      {"hole",
       {{16, 8, 0, -4081, 3120, -13261, -13261, 3120, -4081, 0}},
       {"00333300", "03000030", "03033030", "03033030", "03000030", "00333300"}},
      {"pusher",
       {{16, 8, 0, -22486, 14380, -14301, -14301, 14380, -22486, 0}},
       {"02222220", "02300320", "02033020", "02033020", "02300320", "02222220"}},
      {"ball",
       {{16, 8, 0, 16385, 4100, -15341, -15341, 4100, 16385, 0}},
       {"00011000", "00100100", "01033010", "01033010", "00100100", "00011000"}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(c.image.pixel(i, 0), 0) << c.name;
      EXPECT_EQ(c.image.pixel(i, 7), 0) << c.name;
    }
    for (int row = 1; row <= 6; ++row)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.image.pixel(i, row), c.rows[row - 1][i] - '0') << c.name << " " << i << "," << row;
  }
}

TEST(TextScreen, TprintKeepsTheCellsAttributesAndClearscreenUsesTheColours) {
  TestMachine m;
  m.pc.TEXTSCREEN(80);
  m.pc.SETCOLORS(7, 1);
  m.pc.CLEARSCREEN();
  // 0x17 is background 1 in the high four bits and foreground 7 in the low four; row 25, column 80
  // is the last cell, so the clear reached the end.
  EXPECT_EQ(m.pc.textMemory().at(25, 80).attribute, 0x17);
  m.pc.TPRINT("Hi", 20, 79, 0, -1);
  EXPECT_EQ(m.pc.textMemory().at(20, 79).character, 'H');
  EXPECT_EQ(m.pc.textMemory().at(20, 80).character, 'i');
  EXPECT_EQ(m.pc.textMemory().at(20, 80).attribute, 0x17);
  EXPECT_EQ(m.pc.mode(), ScreenMode::Text);
}

}  // namespace
}  // namespace quib
