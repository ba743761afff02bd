// The sprite draw, the text print and the screen restore write whole bytes
// of the adapter's memory at a time. These tests hold them to what drawing
// pixel by pixel gives, over screens full of every colour, at every pixel
// offset within a byte.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/palette.h"
#include "host/screen_picture.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

// A repeatable stream of bytes with every bit pattern in it.
class Noise {
 public:
  std::uint8_t next() {
    // A linear congruential step modulo 2^64. Its low bits repeat after short periods, so the top
    // eight are handed out.
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint8_t>(state_ >> 56);
  }

 private:
  // A fixed start makes a failure come back the same on the next run.
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// Covers the whole memory, including bytes that show no pixel, so a stray write there is noticed
// too.
void fillWithNoise(PlayScreen& screen, Noise& noise) {
  for (int address = 0; address < PlayScreen::kBytes; ++address) screen.writeByte(address, noise.next());
}

// Eight pixels of two bits fill one 16-bit word, so each of the eight rows is a single word behind
// the two that hold the size.
Sprite noisySprite(Noise& noise) {
  Sprite image;
  image.words[0] = 16;
  image.words[1] = 8;
  for (int row = 0; row < 8; ++row) {
    image.words[static_cast<unsigned>(2 + row)] = static_cast<std::int16_t>(noise.next() | (noise.next() << 8));
  }
  return image;
}

TEST(DrawingByUnits, SpritesAtEveryOffsetChangeTheirSquareExactlyAsPixelByPixel) {
  TestMachine m;
  m.pc.PLAYSCREEN();
  Noise noise;
  fillWithNoise(m.pc.playMemory(), noise);
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  // A byte holds four pixels, so running through x meets each offset many times. The last place
  // that fits is 312 across and 192 down; y is x modulo 193, so x 200 goes with y 7.
  for (int x = 0; x <= 312; ++x) places.push_back({x, x % 193});
  // Corners and edges, on even and odd rows, which lie in different banks.
  for (int y : {0, 1, 2, 3, 190, 191, 192}) {
    for (int x : {0, 1, 2, 3, 4, 5, 309, 310, 311, 312}) places.push_back({x, y});
  }
  // Off the screen, what falls off is dropped and the rest is drawn.
  for (const Place p : {Place{-2, 50}, Place{-1, -1}, Place{313, 40}, Place{315, 195}, Place{100, 193}, Place{7, -7}}) {
    // At -2,50 the sprite's columns 2 to 7 land on x 0 to 5; at 315,195 its first five columns and
    // rows remain.
    places.push_back(p);
  }

  for (const Place p : places) {
    const Sprite image = noisySprite(noise);
    // Copied before the draw. The screen is not refilled between places, so each sprite lands on
    // what the earlier ones left.
    PlayScreen expected = m.pc.playMemory();
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) expected.setPixel(p.x + i, p.y + j, image.pixel(i, j));
    m.pc.PUTSPRITE(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), image);
    // Compares the whole memory, so damage to neighbouring pixels in a shared byte counts as well.
    ASSERT_EQ(m.pc.playMemory().memory(), expected.memory()) << "sprite at " << p.x << "," << p.y;
  }
}

TEST(DrawingByUnits, EveryCharacterInEveryPairOfColoursPaintsItsGlyphBits) {
  TestMachine m;
  m.pc.PLAYSCREEN();
  Noise noise;
  for (int foreground = 0; foreground < 4; ++foreground) {
    for (int background = 0; background < 4; ++background) {
      // Over noise, background pixels have to be written too, not merely left alone.
      fillWithNoise(m.pc.playMemory(), noise);
      for (int code = 0; code < 256; ++code) {
        // GPRINT counts rows and columns from 1. Code 255 goes to row 7, column 16, whose pixels
        // start at x 120, y 48.
        const int row = 1 + code / 40;
        const int column = 1 + code % 40;
        m.pc.GPRINT(std::string(1, static_cast<char>(code)), static_cast<std::int16_t>(row),
                    static_cast<std::int16_t>(column), static_cast<std::int16_t>(foreground),
                    static_cast<std::int16_t>(background), -1);
      }
      // Checked after all 256 are printed, so a character that spills into its neighbour is
      // caught.
      for (int code = 0; code < 256; ++code) {
        const int x0 = 8 * (code % 40);
        const int y0 = 8 * (code / 40);
        for (int g = 0; g < 8; ++g) {
          for (int k = 0; k < 8; ++k) {
            const bool set = testing::glyphBit(static_cast<std::uint8_t>(code), g, k);
            ASSERT_EQ(m.pc.GETPIXEL(static_cast<std::int16_t>(x0 + k), static_cast<std::int16_t>(y0 + g)),
                      set ? foreground : background)
                << "code " << code << " in " << foreground << " on " << background << ", pixel " << k << "," << g;
          }
        }
      }
    }
  }
}

TEST(DrawingByUnits, RestoreWritesBothBanksAndLeavesTheGapBetweenThem) {
  TestMachine m;
  m.pc.PLAYSCREEN();
  Noise noise;
  fillWithNoise(m.pc.playMemory(), noise);
  SaveArea area;
  m.pc.SAVESCREEN(area, -1);
  const PlayScreen saved = m.pc.playMemory();

  // New noise, so the restore has something to undo and the gap holds bytes unlike the saved ones.
  fillWithNoise(m.pc.playMemory(), noise);
  PlayScreen expected = m.pc.playMemory();
  // A bank shows 100 rows of 80 bytes, 8000 in all. The bytes behind them belong to no pixel and
  // must keep the second noise.
  for (int i = 0; i < 8000; ++i) {
    expected.writeByte(i, saved.byteAt(i));
    expected.writeByte(PlayScreen::kBankOffset + i, saved.byteAt(PlayScreen::kBankOffset + i));
  }
  m.pc.RESTORESCREEN(area, -1);
  EXPECT_EQ(m.pc.playMemory().memory(), expected.memory());
  for (int y = 0; y < PlayScreen::kHeight; ++y)
    for (int x = 0; x < PlayScreen::kWidth; ++x) {
      ASSERT_EQ(m.pc.playMemory().pixel(x, y), saved.pixel(x, y)) << x << "," << y;
    }
}

TEST(DrawingByUnits, ThePictureOfThePlayScreenShowsEachPixelInItsPaletteShade) {
  TestMachine m;
  m.pc.PLAYSCREEN();
  Noise noise;
  fillWithNoise(m.pc.playMemory(), noise);
  for (const int background : {1, 14}) {
    m.pc.SETCOLORS(static_cast<std::int16_t>(background), 1);
    const Picture picture = renderScreen(m.pc);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    ASSERT_EQ(picture.rgb.size(), 320u * 200u * 3u);
    const auto& colours = kPlayPalettes[1];
    // Pixel value 0 takes the background colour, and values 1 to 3 take the palette's three
    // entries in order.
    const Rgb shades[4] = {kRgbi[static_cast<unsigned>(background)], kRgbi[static_cast<unsigned>(colours[0])],
                           kRgbi[static_cast<unsigned>(colours[1])], kRgbi[static_cast<unsigned>(colours[2])]};
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const Rgb c = shades[m.pc.playMemory().pixel(x, y)];
        // Three bytes a pixel, row by row from the top: pixel 2,1 starts at (320 + 2) * 3 = 966.
        const auto at = static_cast<std::size_t>((y * 320 + x) * 3);
        ASSERT_TRUE(picture.rgb[at] == c.r && picture.rgb[at + 1] == c.g && picture.rgb[at + 2] == c.b)
            << "pixel " << x << "," << y << " on background " << background;
      }
    }
  }
}

TEST(DrawingByUnits, BlockWritesDropWhatFallsOutsideTheAdapterMemory) {
  PlayScreen screen;
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // The first two bytes fall before address 0, so 3 and 4 land at 0 and 1; the block is cut, not
  // shifted. At the far end only the first byte fits.
  screen.writeBytes(-2, bytes, 4);
  screen.writeBytes(PlayScreen::kBytes - 1, bytes, 4);
  EXPECT_EQ(screen.byteAt(0), 3);
  EXPECT_EQ(screen.byteAt(1), 4);
  EXPECT_EQ(screen.byteAt(2), 0);
  EXPECT_EQ(screen.byteAt(PlayScreen::kBytes - 2), 0);
  EXPECT_EQ(screen.byteAt(PlayScreen::kBytes - 1), 1);
}

}  // namespace
}  // namespace quib
