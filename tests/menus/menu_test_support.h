#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "state/game.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib::menus_test {

using quib::testing::showsText;
using quib::testing::TestMachine;
using quib::testing::TestPlatform;

constexpr Nanos kMinute = 60 * kSecond;

// Whether two pictures of the play screen agree in every pixel.
inline ::testing::AssertionResult samePicture(const PlayScreen& got, const PlayScreen& want) {
  for (int y = 0; y < PlayScreen::kHeight; ++y) {
    for (int x = 0; x < PlayScreen::kWidth; ++x) {
      if (got.pixel(x, y) != want.pixel(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << got.pixel(x, y) << ", was " << want.pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A busy picture no dialog draws, so that a pixel left behind by a dialog shows.
inline void paintPattern(Pc& pc) {
  for (int y = 0; y < PlayScreen::kHeight; ++y) {
    for (int x = 0; x < PlayScreen::kWidth; ++x) pc.playMemory().setPixel(x, y, (x * 7 + y * 3 + x * y / 5) & 3);
  }
}

inline ::testing::AssertionResult showsSprite(const Pc& pc, const Sprite& image, int x, int y) {
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const int got = pc.GETPIXEL(static_cast<std::int16_t>(x + i), static_cast<std::int16_t>(y + j));
      if (got != image.pixel(i, j)) {
        return ::testing::AssertionFailure() << "sprite at (" << x << ", " << y << "): pixel (" << i << ", " << j
                                             << ") is " << got << ", wanted " << image.pixel(i, j);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A dialog of play on a busy play screen, with snow suppression off so that
// drawing takes no time unless a test asks for it.
struct DialogTest : ::testing::Test {
  DialogTest() {
    machine.pc.PLAYSCREEN();
    paintPattern(machine.pc);
    game.state.snowFlag = -1;
  }

  Pc& pc() { return machine.pc; }
  TestPlatform& keyboard() { return machine.platform; }

  // One key for each character, the first `gap` from now and each following one
  // `gap` later, as a slow player types them: every key comes after the
  // dialog's flush that precedes it.
  void typeSlowly(std::string_view keys, Nanos gap = kMinute) {
    for (const char c : keys) pressLater(static_cast<std::uint8_t>(c), 0, gap);
  }
  void pressLater(std::uint8_t code, std::uint8_t scan, Nanos gap = kMinute) {
    lastKeyAt = std::max(lastKeyAt, pc().now()) + gap;
    keyboard().press(code, scan, lastKeyAt);
  }

  // The time of day to the nanosecond.
  Nanos clock() const { return machine.pc.timeOfDay(); }

  TestMachine machine;
  Game game{machine.pc};
  Nanos lastKeyAt = 0;
};

}  // namespace quib::menus_test
