/*
 * Checks when the mouse pointer shows, handing PointerHider every time explicitly, so no real
 * clock is involved.
 */
#include "platform/sdl/pointer_hider.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;

TEST(PointerHider, HidesTwoSecondsAfterTheMouseLastMoved) {
  PointerHider pointer(1000 * ms);
  EXPECT_TRUE(pointer.visible(1000 * ms));
  EXPECT_TRUE(pointer.visible(2999 * ms));
  // The limit itself already hides: 1000 ms plus two seconds.
  EXPECT_FALSE(pointer.visible(3000 * ms));
  pointer.moved(5000 * ms);
  EXPECT_TRUE(pointer.visible(5000 * ms));
  EXPECT_EQ(pointer.hidesAt(), 7000 * ms);
  EXPECT_FALSE(pointer.visible(7000 * ms));
}

TEST(PointerHider, NeverShowsInFullScreen) {
  PointerHider pointer(0);
  pointer.setFullScreen(true);
  pointer.moved(10 * ms);
  EXPECT_FALSE(pointer.visible(10 * ms));
  // Back in a window it shows while the mouse moves.
  pointer.setFullScreen(false);
  // No new move is needed, as 20 ms lies within two seconds of the last.
  EXPECT_TRUE(pointer.visible(20 * ms));
}

}  // namespace
}  // namespace quib
