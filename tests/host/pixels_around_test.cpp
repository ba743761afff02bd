#include "host/pixels_around.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace quib {
namespace {

// A screen with every colour next to every other: each byte of the memory
// from a repeatable stream.
PlayScreen noisyScreen() {
  PlayScreen screen;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int address = 0; address < PlayScreen::kBytes; ++address) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    screen.writeByte(address, static_cast<std::uint8_t>(state >> 56));
  }
  return screen;
}

// Around points in the middle, where the fast reads are taken, and at and past
// every edge, where they are not or only partly: each offset, inside the
// stated reach and beyond it, reads what pixel() reads, 0 off the screen.
TEST(PixelsAround, ReadsWhatPixelReadsAtEveryOffsetOnAndOffTheScreen) {
  const PlayScreen screen = noisyScreen();
  struct Reach {
    int nearest, farthest;
  };
  int fast = 0;
  for (const Reach reach : {Reach{-2, 10}, Reach{-4, 11}}) {
    for (const int x :
         {-20, -5, -4, -2, 0, 1, 2, 3, 4, 5, 6, 7, 150, 151, 152, 153, 305, 306, 308, 309, 310, 319, 330}) {
      for (const int y : {-20, -4, -2, 0, 1, 2, 3, 4, 5, 100, 101, 167, 188, 189, 190, 199, 210}) {
        const PixelsAround around(screen, x, y, reach.nearest, reach.farthest);
        if (x + reach.nearest >= 0 && y + reach.nearest >= 0 && x + reach.farthest < PlayScreen::kWidth &&
            y + reach.farthest < PlayScreen::kHeight) {
          ++fast;
        }
        for (int dy = reach.nearest - 3; dy <= reach.farthest + 3; ++dy) {
          for (int dx = reach.nearest - 3; dx <= reach.farthest + 3; ++dx) {
            ASSERT_EQ(around.at(dx, dy), screen.pixel(x + dx, y + dy))
                << "at (" << x << ", " << y << ") + (" << dx << ", " << dy << ")";
          }
        }
      }
    }
  }
  // Both ways of reading were taken.
  EXPECT_GT(fast, 20);
}

}  // namespace
}  // namespace quib
