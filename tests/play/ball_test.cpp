#include "play/ball.h"

#include <vector>

#include <gtest/gtest.h>

#include "play_bench.h"

namespace quib {
namespace {

using testing::PlayBench;

// The ball steps from (99, 99) to (100, 100); a single pixel is put down
// relative to (100, 100), where the probes are read.
struct ProbeCase {
  int dx, dy;  // the pixel, relative to the ball after its move
  bool bounces;
  char side;  // 'x' or 'y': the component that turns
};

class BallProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(BallProbeTest, OnlyTheProbePointsTurnTheBall) {
  const ProbeCase c = GetParam();
  for (const int velocity : {+1, -1}) {
    PlayBench b;
    b.s.ball = {static_cast<std::int16_t>(100 - velocity), static_cast<std::int16_t>(100 - velocity)};
    b.s.ballDx = b.s.ballDy = static_cast<std::int16_t>(velocity);
    b.pixel(100 + c.dx, 100 + c.dy, 2);

    const bool bounced = ballStep(b.game);

    SCOPED_TRACE(::testing::Message() << "pixel (" << c.dx << ", " << c.dy << "), velocity " << velocity);
    ASSERT_EQ(bounced, c.bounces);
    if (!c.bounces) {
      EXPECT_EQ(b.s.ball, (Point{100, 100}));
      EXPECT_EQ(b.s.ballDx, velocity);
      EXPECT_EQ(b.s.ballDy, velocity);
      continue;
    }
    // The component is negated whatever its sign; the recoil goes away from
    // the obstacle, whichever way the ball was going.
    const int recoil = (c.side == 'x' ? c.dx : c.dy) < 0 ? +1 : -1;
    if (c.side == 'x') {
      EXPECT_EQ(b.s.ballDx, -velocity);
      EXPECT_EQ(b.s.ballDy, velocity);
      EXPECT_EQ(b.s.ball, (Point{static_cast<std::int16_t>(100 + recoil), 100}));
    } else {
      EXPECT_EQ(b.s.ballDx, velocity);
      EXPECT_EQ(b.s.ballDy, -velocity);
      EXPECT_EQ(b.s.ball, (Point{100, static_cast<std::int16_t>(100 + recoil)}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BallEverySide, BallProbeTest,
                         ::testing::Values(
                             // left
                             ProbeCase{-2, 3, true, 'x'}, ProbeCase{-2, 4, true, 'x'}, ProbeCase{-2, 2, true, 'x'},
                             ProbeCase{-2, 5, true, 'x'},
                             // right: four pixels out, and row +6 instead of +5
                             ProbeCase{10, 3, true, 'x'}, ProbeCase{10, 4, true, 'x'}, ProbeCase{10, 2, true, 'x'},
                             ProbeCase{10, 6, true, 'x'},
                             // top
                             ProbeCase{3, -2, true, 'y'}, ProbeCase{4, -2, true, 'y'}, ProbeCase{6, -2, true, 'y'},
                             ProbeCase{2, -2, true, 'y'},
                             // bottom
                             ProbeCase{3, 10, true, 'y'}, ProbeCase{4, 10, true, 'y'}, ProbeCase{2, 10, true, 'y'},
                             ProbeCase{6, 10, true, 'y'},
                             // near misses: the one-pixel asymmetries and the rows each side skips
                             ProbeCase{9, 3, false, '-'}, ProbeCase{3, 9, false, '-'}, ProbeCase{-1, 3, false, '-'},
                             ProbeCase{-3, 3, false, '-'}, ProbeCase{3, -1, false, '-'}, ProbeCase{3, -3, false, '-'},
                             ProbeCase{10, 5, false, '-'}, ProbeCase{-2, 6, false, '-'}, ProbeCase{5, -2, false, '-'},
                             ProbeCase{5, 10, false, '-'}, ProbeCase{-2, 1, false, '-'}, ProbeCase{10, 7, false, '-'},
                             ProbeCase{-2, -2, false, '-'}, ProbeCase{10, 10, false, '-'},
                             ProbeCase{11, 3, false, '-'}));

TEST(BallColourTest, CyanAndMagentaAreObstaclesWhiteAndBackgroundAreNot) {
  struct Case {
    int colour;
    bool bounces;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
    PlayBench b;
    b.s.ball = {99, 99};
    b.s.ballDx = b.s.ballDy = 1;
    b.pixel(110, 104, c.colour);
    EXPECT_EQ(ballStep(b.game), c.bounces) << "colour " << c.colour;
  }
}

TEST(BallStepTest, RunsOverTheHoleWithoutTurning) {
  PlayBench b;
  b.s.hole = {103, 103};
  b.s.ball = {99, 99};
  b.s.ballDx = b.s.ballDy = 1;
  b.pc.PUTSPRITE(b.s.hole.x, b.s.hole.y, b.s.holeImage);
  EXPECT_FALSE(ballStep(b.game));
  EXPECT_EQ(b.s.ball, (Point{100, 100}));
}

TEST(BallStepTest, DrawsTheBallWhereItMovedButNotWhereItRecoiled) {
  PlayBench b;
  b.s.ball = {99, 99};
  b.s.ballDx = b.s.ballDy = 1;
  ballStep(b.game);
  EXPECT_EQ(b.at(103, 103), 3);  // the white centre at (100, 100) + (3, 3)
  EXPECT_EQ(b.at(101, 103), 1);
  EXPECT_EQ(b.at(103, 100), 0);  // the old ball's top pixel, under the new blank border

  b.pixel(111, 104, 2);           // right of (101, 101), where the next step takes the ball
  ASSERT_TRUE(ballStep(b.game));  // drawn at (101, 101), then back to (100, 101)
  EXPECT_EQ(b.s.ball, (Point{100, 101}));
  EXPECT_EQ(b.at(104, 104), 3);  // drawn at (101, 101)
  EXPECT_EQ(b.at(102, 104), 1);
}

struct ClampCase {
  Point from;
  int dx, dy;
  Point to;
  int dxAfter, dyAfter;
};

TEST(BallClampTest, TheScreenEdgesTurnTheBallSilently) {
  const std::vector<ClampCase> cases{
      {{305, 100}, +1, +1, {306, 101}, -1, +1}, {{310, 100}, +1, -1, {306, 99}, -1, -1},
      {{306, 100}, -1, +1, {305, 101}, -1, +1},                                        // leaving the edge: no clamp
      {{6, 100}, -1, -1, {5, 99}, +1, -1},      {{2, 100}, +1, +1, {5, 101}, -1, +1},  // clamped whatever the direction
      {{100, 166}, +1, +1, {101, 167}, +1, -1}, {{100, 4}, -1, -1, {99, 3}, -1, +1},
      {{7, 5}, -1, -1, {6, 4}, -1, -1},         {{305, 166}, +1, +1, {306, 167}, -1, -1},  // a corner: both at once
      {{6, 4}, -1, -1, {5, 3}, +1, +1},
  };
  for (const ClampCase& c : cases) {
    PlayBench b;
    b.s.ball = c.from;
    b.s.ballDx = static_cast<std::int16_t>(c.dx);
    b.s.ballDy = static_cast<std::int16_t>(c.dy);
    SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.y << ")");
    EXPECT_FALSE(ballStep(b.game));
    EXPECT_EQ(b.s.ball, c.to);
    EXPECT_EQ(b.s.ballDx, c.dxAfter);
    EXPECT_EQ(b.s.ballDy, c.dyAfter);
    EXPECT_TRUE(b.platform.tones.empty());
  }
}

TEST(BallClampTest, AWallAtTheRightEdgeCanPushTheBallPastIt) {
  PlayBench b;
  b.s.ball = {305, 100};
  b.s.ballDx = b.s.ballDy = 1;
  b.pixel(304, 104, 2);  // a left probe of the clamped ball at 306
  ASSERT_TRUE(ballStep(b.game));
  EXPECT_EQ(b.s.ball.x, 307);
  EXPECT_EQ(b.s.ballDx, 1);
  b.pixel(304, 104, 0);
  EXPECT_FALSE(ballStep(b.game));  // on to 308, clamped back to 306
  EXPECT_EQ(b.s.ball.x, 306);
  EXPECT_EQ(b.s.ballDx, -1);
}

TEST(BallCornerTest, OnlyTheFirstSideInTheOrderReacts) {
  struct Case {
    Point wallA, wallB;  // relative to the ball after its move
    char turned;
  };
  const std::vector<Case> cases{
      {{-2, 3}, {3, -2}, 'x'},  // left and top
      {{10, 3}, {3, 10}, 'x'},  // right and bottom
      {{3, -2}, {3, 10}, 'y'},  // top and bottom: top first
      {{10, 6}, {-2, 5}, 'x'},  // right and left: left first
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.ball = {99, 99};
    b.s.ballDx = b.s.ballDy = 1;
    b.pixel(100 + c.wallA.x, 100 + c.wallA.y, 2);
    b.pixel(100 + c.wallB.x, 100 + c.wallB.y, 2);
    ASSERT_TRUE(ballStep(b.game));
    EXPECT_EQ(b.s.ballDx, c.turned == 'x' ? -1 : 1);
    EXPECT_EQ(b.s.ballDy, c.turned == 'y' ? -1 : 1);
    EXPECT_EQ(b.platform.tones.size(), 1u);
  }
}

TEST(BallCornerTest, TheOtherSideTurnsTheBallInALaterFrame) {
  PlayBench b;
  // The ball steps from (18, 18) to (17, 17), into the corner of a wall cell
  // on its left (row 3, column 2) and one above it (row 2, column 3).
  b.s.ball = {18, 18};
  b.wallCell(3, 2);
  b.wallCell(2, 3);
  ASSERT_TRUE(ballStep(b.game));
  EXPECT_EQ(b.s.ballDx, 1);
  EXPECT_EQ(b.s.ballDy, -1);
  EXPECT_EQ(b.s.ball, (Point{18, 17}));
  ASSERT_TRUE(ballStep(b.game));  // to (19, 16): now the wall above
  EXPECT_EQ(b.s.ballDx, 1);
  EXPECT_EQ(b.s.ballDy, 1);
  EXPECT_EQ(b.s.ball, (Point{19, 17}));
}

TEST(BounceToneTest, LoudWithTheSoundOnAndAFaintTickWithItOff) {
  struct Case {
    std::int16_t soundFlag;
    int hertz;
    double ticks;
  };
  for (const Case c : {Case{0, 500, 0.5}, Case{1, 100, 0.01}}) {
    PlayBench b;
    b.s.soundFlag = c.soundFlag;
    b.s.ball = {99, 99};
    b.s.ballDx = b.s.ballDy = 1;
    b.pixel(110, 104, 2);
    ASSERT_TRUE(ballStep(b.game));
    ASSERT_EQ(b.platform.tones.size(), 1u);
    EXPECT_EQ(b.platform.tones[0].hertz, c.hertz);
    EXPECT_EQ(b.platform.tones[0].length, ticksToNanos(c.ticks));
  }
}

}  // namespace
}  // namespace quib
