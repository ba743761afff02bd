#include "platform/sdl/frame_layout.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

struct LayoutCase {
  const char* what;
  int windowWidth, windowHeight, pictureWidth, pictureHeight, largest;
  FrameLayout expected;
};

TEST(FrameLayout, LetterBoxesA43FrameAndScalesSharplyToAtLeastItsSize) {
  const LayoutCase cases[] = {
      {"exact 4:3", 1280, 960, 320, 200, 8192, {0, 0, 1280, 960, 4, 5}},
      {"wide window: bars left and right", 1920, 1080, 320, 200, 8192, {240, 0, 1440, 1080, 5, 6}},
      {"tall window: bars above and below", 800, 1000, 320, 200, 8192, {0, 200, 800, 600, 3, 3}},
      {"the first window", 960, 720, 320, 200, 8192, {0, 0, 960, 720, 3, 4}},
      {"text screen", 1280, 960, 640, 200, 8192, {0, 0, 1280, 960, 2, 5}},
      {"window smaller than the picture", 300, 225, 320, 200, 8192, {0, 0, 300, 225, 1, 2}},
      {"odd sizes round to the nearest pixel", 1001, 1000, 320, 200, 8192, {0, 124, 1001, 751, 4, 4}},
      {"texture limit", 1920, 1440, 320, 200, 1024, {0, 0, 1920, 1440, 3, 5}},
      {"no window yet", 0, 0, 320, 200, 8192, {0, 0, 0, 0, 1, 1}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameLayout got = layoutFrame(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight, c.largest);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.scaleX, c.expected.scaleX);
    EXPECT_EQ(got.scaleY, c.expected.scaleY);
    EXPECT_LE(got.x + got.width, c.windowWidth);
    EXPECT_LE(got.y + got.height, c.windowHeight);
  }
}

TEST(FrameLayout, EachWayOfScalingHasItsFrame) {
  const struct {
    const char* what;
    Scaling scaling;
    int windowWidth, windowHeight, pictureWidth, pictureHeight;
    FrameLayout expected;
  } cases[] = {
      {"sharp as above", Scaling::Sharp, 1920, 1080, 320, 200, {240, 0, 1440, 1080, 5, 6}},
      {"nearest: the same frame in one step", Scaling::Nearest, 1920, 1080, 320, 200, {240, 0, 1440, 1080, 1, 1}},
      {"integer: 5 x 6 blocks make 4:3 exactly", Scaling::Integer, 1600, 1200, 320, 200, {0, 0, 1600, 1200, 1, 1}},
      {"integer: 4 x 5 blocks in a wide window", Scaling::Integer, 1920, 1080, 320, 200, {320, 40, 1280, 1000, 1, 1}},
      {"integer: 3 x 4 blocks do not fit 720 rows", Scaling::Integer, 960, 720, 320, 200, {160, 160, 640, 400, 1, 1}},
      {"integer: the text screen, 1 x 2 blocks", Scaling::Integer, 960, 720, 640, 200, {160, 160, 640, 400, 1, 1}},
      {"integer: the text screen, 2 x 5 blocks", Scaling::Integer, 1280, 1000, 640, 200, {0, 0, 1280, 1000, 1, 1}},
      {"integer: too narrow for the text screen", Scaling::Integer, 320, 240, 640, 200, {0, 0, 320, 240, 1, 1}},
      {"integer: the smallest window", Scaling::Integer, 320, 240, 320, 200, {0, 20, 320, 200, 1, 1}},
      {"no window yet", Scaling::Integer, 0, 0, 320, 200, {0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameLayout got =
        layoutFrame(c.scaling, c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight, 8192);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.scaleX, c.expected.scaleX);
    EXPECT_EQ(got.scaleY, c.expected.scaleY);
  }
}

}  // namespace
}  // namespace quib
