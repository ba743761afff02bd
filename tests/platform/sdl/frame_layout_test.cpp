/*
 * Checks how the emulated picture is placed in a window of a given size: the 4:3 frame, the first
 * whole-number scaling inside it, and the whole blocks of integer scaling. Tables of windows with
 * worked-out answers are run through layoutFrame, and the layouts of common windows are also
 * compared with what integerBlocks finds for the same window. No window is opened, so these tests
 * depend on arithmetic alone.
 */
#include "platform/sdl/frame_layout.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/sdl/integer_layout.h"

namespace quib {
namespace {

struct LayoutCase {
  const char* what;
  // The last number caps the sides of the first scaling's result. With 1024 and a 320 x 200
  // picture the factors stop at 3 and 5 (960 x 1000), though a 1920 x 1440 frame has room for 6
  // and 7.
  int windowWidth, windowHeight, pictureWidth, pictureHeight, largest;
  FrameLayout expected;
};

TEST(FrameLayout, LetterBoxesA43FrameAndScalesSharplyByTheLargestWholeFactorWithin) {
  // The frame is the largest 4:3 rectangle in the window, centred, and each factor is the frame's
  // side divided by the picture's, rounded down but never below 1. For 1920 x 1080 the height
  // decides: 1080 * 4 / 3 = 1440 wide, (1920 - 1440) / 2 = 240 at the left, 1440 / 320 gives 4 and
  // 1080 / 200 gives 5.
  const LayoutCase cases[] = {
      {"exact 4:3", 1280, 960, 320, 200, 8192, {0, 0, 1280, 960, 4, 4}},
      {"wide window: bars left and right", 1920, 1080, 320, 200, 8192, {240, 0, 1440, 1080, 4, 5}},
      {"tall window: bars above and below", 800, 1000, 320, 200, 8192, {0, 200, 800, 600, 2, 3}},
      {"the first window", 960, 720, 320, 200, 8192, {0, 0, 960, 720, 3, 3}},
      {"text screen", 1280, 960, 640, 200, 8192, {0, 0, 1280, 960, 2, 4}},
      {"window smaller than the picture", 300, 225, 320, 200, 8192, {0, 0, 300, 225, 1, 1}},
      {"odd sizes round to the nearest pixel", 1001, 1000, 320, 200, 8192, {0, 124, 1001, 751, 3, 3}},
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
    // Rounding to the nearest pixel must not push the frame out of the window: at 1001 x 1000 the
    // height 750.75 becomes 751, and 124 + 751 still fits.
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
      {"sharp as above", Scaling::Sharp, 1920, 1080, 320, 200, {240, 0, 1440, 1080, 4, 5}},
      {"nearest: the same frame in one step", Scaling::Nearest, 1920, 1080, 320, 200, {240, 0, 1440, 1080, 1, 1}},
      {"integer: 5 x 6 blocks make 4:3 exactly", Scaling::Integer, 1600, 1200, 320, 200, {0, 0, 1600, 1200, 1, 1}},
      {"integer: 4 x 5 blocks in a wide window", Scaling::Integer, 1920, 1080, 320, 200, {320, 40, 1280, 1000, 1, 1}},
      {"integer: no 4:3 blocks fit 720 rows: sharp", Scaling::Integer, 960, 720, 320, 200, {0, 0, 960, 720, 3, 3}},
      {"integer: none for the text screen either", Scaling::Integer, 960, 720, 640, 200, {0, 0, 960, 720, 1, 3}},
      {"integer: the text screen, 2 x 5 blocks", Scaling::Integer, 1280, 1000, 640, 200, {0, 0, 1280, 1000, 1, 1}},
      {"integer: too narrow for the text screen", Scaling::Integer, 320, 240, 640, 200, {0, 0, 320, 240, 1, 1}},
      {"integer: the smallest window", Scaling::Integer, 320, 240, 320, 200, {0, 0, 320, 240, 1, 1}},
      {"no window yet", Scaling::Integer, 0, 0, 320, 200, {0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameLayout got =
        layoutFrame(c.scaling, c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight, 8192);
    // An integer layout expects factors of 1, so a larger scaleY in an integer case marks the fall
    // back to sharp. In windows up to 320 wide the sharp factors are 1 as well, which is why the
    // check below tells those cases by their width.
    const bool fallsBack = c.scaling == Scaling::Integer && c.expected.scaleY > 1;
    // An integer layout that finds no blocks (or no window) is sharp.
    EXPECT_EQ(got.scaling, fallsBack || c.windowWidth <= 320 ? Scaling::Sharp : c.scaling);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.scaleX, c.expected.scaleX);
    EXPECT_EQ(got.scaleY, c.expected.scaleY);
  }
}

// The layouts a player meets, as the README lists them: for each window, the
// picture each way of scaling shows, the shape of its pixels against the 5:6
// of the PC's, and how wide a blend between two pixels can be.
TEST(FrameLayout, TheLayoutsOfCommonWindows) {
  const struct {
    int windowWidth, windowHeight;
    Scaling integerFill;  // integer: whole blocks, or sharp when none fit
    int integerWidth, integerHeight;
    // Both are 0 where no blocks fit; the loop takes that as the sign that integerBlocks must
    // return nothing.
    int across, down;             // the integer blocks
    // The ratio of the two shapes less one: 4 x 5 blocks make 1280 x 1000, a ratio of 1.28, and
    // 1.28 / 1.3333 - 1 = -0.04, so negative is too narrow.
    double shapeError;            // their picture against 4:3
    int sharpWidth, sharpHeight;  // sharp: the 4:3 frame
    int sharpX, sharpY;           // its whole first factors
  } cases[] = {
      {640, 480, Scaling::Sharp, 640, 480, 0, 0, 0.0, 640, 480, 2, 2},
      {960, 720, Scaling::Sharp, 960, 720, 0, 0, 0.0, 960, 720, 3, 3},
      {1280, 960, Scaling::Sharp, 1280, 960, 0, 0, 0.0, 1280, 960, 4, 4},
      {1366, 768, Scaling::Sharp, 1024, 768, 0, 0, 0.0, 1024, 768, 3, 3},
      {1280, 1024, Scaling::Integer, 1280, 1000, 4, 5, -0.04, 1280, 960, 4, 4},
      {1600, 1200, Scaling::Integer, 1600, 1200, 5, 6, 0.0, 1600, 1200, 5, 6},
      {1920, 1080, Scaling::Integer, 1280, 1000, 4, 5, -0.04, 1440, 1080, 4, 5},
      {1920, 1200, Scaling::Integer, 1600, 1200, 5, 6, 0.0, 1600, 1200, 5, 6},
      {2560, 1440, Scaling::Integer, 1920, 1400, 6, 7, 0.0286, 1920, 1440, 6, 7},
      {3840, 2160, Scaling::Integer, 2560, 2000, 8, 10, -0.04, 2880, 2160, 9, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.windowWidth << "x" << c.windowHeight);
    const FrameLayout integer = layoutFrame(Scaling::Integer, c.windowWidth, c.windowHeight, 320, 200, 8192);
    EXPECT_EQ(integer.scaling, c.integerFill);
    EXPECT_EQ(integer.width, c.integerWidth);
    EXPECT_EQ(integer.height, c.integerHeight);
    const std::optional<IntegerBlocks> blocks = integerBlocks(c.windowWidth, c.windowHeight, 320, 200);
    ASSERT_EQ(blocks.has_value(), c.across > 0);
    if (blocks) {
      EXPECT_EQ(blocks->across, c.across);
      EXPECT_EQ(blocks->down, c.down);
      EXPECT_NEAR(blocks->error, c.shapeError, 0.0001);
      EXPECT_EQ(integer.x, (c.windowWidth - c.integerWidth) / 2);
      EXPECT_EQ(integer.y, (c.windowHeight - c.integerHeight) / 2);
    }
    const FrameLayout sharp = layoutFrame(Scaling::Sharp, c.windowWidth, c.windowHeight, 320, 200, 8192);
    EXPECT_EQ(sharp.width, c.sharpWidth);
    EXPECT_EQ(sharp.height, c.sharpHeight);
    EXPECT_EQ(sharp.scaleX, c.sharpX);
    EXPECT_EQ(sharp.scaleY, c.sharpY);
    // The first scaling stays within the frame and the second enlarges by
    // less than two: a blend is at most one window pixel wide.
    EXPECT_LE(320 * sharp.scaleX, sharp.width);
    // At 1920 x 1080 the width passes as 1280 <= 1440 < 2560 and the height as 1000 <= 1080 <
    // 2000.
    EXPECT_LT(sharp.width, 2 * 320 * sharp.scaleX);
    EXPECT_LE(200 * sharp.scaleY, sharp.height);
    EXPECT_LT(sharp.height, 2 * 200 * sharp.scaleY);
  }
}

TEST(IntegerBlocks, NoneWhenNothingFitsAndTheTruerOfTwo) {
  EXPECT_FALSE(integerBlocks(0, 0, 320, 200));
  // One pixel short of the 1280 x 1000 that 4 x 5 blocks need, first across and then down. The 3 x
  // 4 blocks that would still fit make 960 x 800, 10 % too narrow, and are not accepted.
  EXPECT_FALSE(integerBlocks(1279, 1000, 320, 200));
  EXPECT_FALSE(integerBlocks(1280, 999, 320, 200));
  // 7 x 8 is just 5 % wide, and 2240 x 1600 larger than any other pair.
  const std::optional<IntegerBlocks> edge = integerBlocks(2560, 1600, 320, 200);
  ASSERT_TRUE(edge);
  // Size comes before shape here: 5 x 6 blocks would also fit and be exactly 4:3, but they fill
  // only 1600 x 1200.
  EXPECT_EQ(edge->across, 7);
  EXPECT_EQ(edge->down, 8);
  // The text screen's pixels are half as wide: 2 x 5 makes the play screen's 4 x 5.
  const std::optional<IntegerBlocks> text = integerBlocks(1920, 1080, 640, 200);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->across, 2);
  EXPECT_EQ(text->down, 5);
}

}  // namespace
}  // namespace quib
