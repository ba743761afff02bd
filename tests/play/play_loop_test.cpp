#include "play/play_loop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play_bench.h"

namespace quib {
namespace {

using testing::cellPixels;
using testing::PlayBench;
using testing::TestMachine;

// The status row's cells as the text printed at row 24, column 3, white on blue, would paint them.
bool statusRowShows(const Pc& pc, const std::string& text) {
  TestMachine scratch;
  scratch.pc.PLAYSCREEN();
  scratch.pc.GPRINT(text, 24, 3, 3, 0, -1);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (cellPixels(pc, 24, 3 + i) != cellPixels(scratch.pc, 24, 3 + i)) return false;
  }
  return true;
}

TEST(FirstFrameTest, TakesTheStartKeyWithoutReadingAKeyOrWaiting) {
  PlayBench b;
  b.drawPieces();
  b.s.speedCount = 1000;
  b.s.key = "D";
  b.platform.press('e');  // pressed while the first frame runs

  ASSERT_EQ(playFrame(b.game, FrameStart::FrameCounter), Flow::Play);
  EXPECT_EQ(b.pc.now(), 0);
  EXPECT_EQ(b.s.pusherDirection, 2);
  EXPECT_EQ(b.s.pusher, (Point{250, 42}));
  EXPECT_EQ(b.s.frameCounter, 1);

  ASSERT_EQ(playFrame(b.game), Flow::Play);  // the second frame reads the key and waits its delay
  EXPECT_EQ(b.pc.now(), 1000 * 6250);
  EXPECT_EQ(b.s.key, "E");
  EXPECT_EQ(b.s.pusherDirection, 1);
  EXPECT_EQ(b.s.pusher, (Point{250, 40}));
}

TEST(FrameDelayTest, EveryLaterFrameWaitsItsSpeedCount) {
  struct Case {
    std::int16_t speedCount;
    Nanos perFrame;
  };
  for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{1, 6250}, Case{16000, 100 * kMillisecond}}) {
    PlayBench b;
    b.drawPieces();
    b.s.speedCount = c.speedCount;
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.pc.now(), 3 * c.perFrame) << "speed count " << c.speedCount;
  }
}

TEST(PlayHoleTest, EndsTheFrameAfterTheBallHasRolledOverTheHole) {
  PlayBench b;
  b.s.hole = {200, 100};
  b.s.ball = {196, 96};
  b.s.ballDx = b.s.ballDy = 1;
  b.s.key = "E";
  b.drawPieces();
  // The first frame steps the ball to (197, 97), over a tested hole pixel;
  // the second frame finds it.
  EXPECT_EQ(playHole(b.game), Flow::HoleEnd);
  EXPECT_EQ(b.s.frameCounter, 2);
  EXPECT_EQ(b.s.ball, (Point{197, 97}));
}

TEST(HoleEntryTest, AnythingButWhiteOnATestedPixelCompletesTheHole) {
  struct Case {
    int dx, dy;  // the ball's place relative to the hole
    bool covered;
  };
  const std::vector<Case> cases{
      {0, 0, false},                                   // the ball's white centre lies on both tested pixels
      {1, 0, true},                                    // its centre still on one, its blank inside on the other
      {0, 1, true},    {-1, 0, true}, {-3, -4, true},  // only the blank corner of its square over the hole's centre
      {-4, -4, false},                                 // just clear of both
      {5, 3, false},                                   // over the hole's ring but not its centre
      {-2, -3, true},
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.hole = {200, 100};
    b.pc.PUTSPRITE(200, 100, b.s.holeImage);
    EXPECT_FALSE(holeCovered(b.game));
    b.pc.PUTSPRITE(static_cast<std::int16_t>(200 + c.dx), static_cast<std::int16_t>(100 + c.dy), b.s.ballImage);
    EXPECT_EQ(holeCovered(b.game), c.covered) << "ball at hole + (" << c.dx << ", " << c.dy << ")";
  }
  PlayBench walled;
  walled.s.hole = {200, 100};
  walled.pc.PUTSPRITE(200, 100, walled.s.holeImage);
  walled.pixel(203, 104, 2);  // the second tested pixel alone
  EXPECT_TRUE(holeCovered(walled.game));
}

TEST(HoleEntryTest, ACoveredHoleEndsTheFrameBeforeTheKeyAndTheMoves) {
  PlayBench b;
  b.s.hole = {200, 100};
  b.s.ball = {201, 100};
  b.drawPieces();
  b.pc.PUTSPRITE(201, 100, b.s.ballImage);  // rolled over the hole
  b.platform.press('s');
  EXPECT_EQ(playFrame(b.game), Flow::HoleEnd);
  EXPECT_EQ(b.s.pusherDirection, 1);
  EXPECT_EQ(b.s.ball, (Point{201, 100}));
  EXPECT_EQ(b.s.pusher, (Point{250, 40}));
}

TEST(FrameCounterTest, WrapsAtSixteenAndRepairsTheHole) {
  PlayBench b;
  b.s.hole = {100, 100};
  b.drawPieces();
  b.s.frameCounter = 14;
  b.wallCell(13, 14);                           // x 104-111, y 96-103: over the hole's tested pixel (104, 103)
  EXPECT_EQ(playFrame(b.game), Flow::HoleEnd);  // counter 15: no repair yet
  EXPECT_EQ(b.s.frameCounter, 15);

  EXPECT_EQ(playFrame(b.game), Flow::Play);  // counter 16 becomes 0 and the hole is drawn again
  EXPECT_EQ(b.s.frameCounter, 0);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.at(100 + i, 100 + j), b.s.holeImage.pixel(i, j)) << i << ", " << j;
  }
}

TEST(FrameCounterTest, CarriesOnFromWhereTheLastHoleLeftIt) {
  PlayBench b;
  b.drawPieces();
  b.s.frameCounter = 9;
  b.s.key = "E";
  ASSERT_EQ(playFrame(b.game, FrameStart::FrameCounter), Flow::Play);
  EXPECT_EQ(b.s.frameCounter, 10);
}

TEST(HoleClockTest, ShowsTheHoleTimeOnceEverySixteenFrames) {
  PlayBench b;  // the clock reads 12:00:00
  b.drawPieces();
  b.s.holeStartTime = "11:56:53";
  for (int frame = 0; frame < 16; ++frame) {
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    if (b.s.frameCounter == 1) {
      EXPECT_EQ(b.s.lastClockReading, "12:00:00");
      EXPECT_TRUE(statusRowShows(b.pc, "TIME:03:07"));
      b.s.lastClockReading.clear();
    } else {
      EXPECT_EQ(b.s.lastClockReading, "") << "frame counter " << b.s.frameCounter;
    }
  }
}

TEST(HoleClockTest, EndsTheHoleAtEightMinutes) {
  struct Case {
    std::string holeStart;
    Flow result;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"11:52:01", Flow::Play, "TIME:07:59"},
      {"11:52:00", Flow::TimeLimitEnd, "TIME:08:00"},
      {"11:51:30", Flow::TimeLimitEnd, "TIME:08:30"},
      {"11:50:00", Flow::Play, "TIME:10:00"},  // only the units digit of the minutes is tested
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.drawPieces();
    b.s.holeStartTime = c.holeStart;
    b.s.frameCounter = 0;
    EXPECT_EQ(playFrame(b.game), c.result) << c.holeStart;
    EXPECT_TRUE(statusRowShows(b.pc, c.shown)) << c.holeStart;
    if (c.result == Flow::TimeLimitEnd) {
      EXPECT_EQ(b.s.ball, (Point{200, 100}));  // nothing moved
    }
  }
}

TEST(HoleClockTest, TheTimeLimitIsTestedBeforeTheHoleEntry) {
  PlayBench b;
  b.s.hole = {200, 100};
  b.s.ball = {201, 100};
  b.drawPieces();
  b.pc.PUTSPRITE(201, 100, b.s.ballImage);  // rolled over the hole
  ASSERT_TRUE(holeCovered(b.game));
  b.s.holeStartTime = "11:52:00";
  b.s.frameCounter = 0;
  EXPECT_EQ(playFrame(b.game), Flow::TimeLimitEnd);
}

TEST(HoleClockTest, WithTheClockRunningTheHoleEndsWithinSixteenFramesOfEightMinutes) {
  PlayBench b;
  b.drawPieces();
  b.s.speedCount = 16000;  // a tenth of a second a frame
  b.s.key = "F";
  Flow result = playFrame(b.game, FrameStart::FrameCounter);
  for (int frame = 1; frame < 6000 && result == Flow::Play; ++frame) result = playFrame(b.game);
  EXPECT_EQ(result, Flow::TimeLimitEnd);
  EXPECT_EQ(b.s.lastClockReading, "12:08:00");
  // The clock rounds to the nearest second: it first reads 8:00 at 7:59.5.
  EXPECT_GE(b.pc.now(), 479 * kSecond + 500 * kMillisecond);
  EXPECT_LT(b.pc.now(), 479 * kSecond + 500 * kMillisecond + 16 * 100 * kMillisecond);
}

TEST(FrameOrderTest, ABouncingBallHoldsThePusherStill) {
  PlayBench b;
  b.drawPieces();
  b.pixel(197, 101, 2);  // left of the ball's next place (199, 99)
  b.s.pusherDirection = 3;
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.ball, (Point{200, 99}));
  EXPECT_EQ(b.s.pusher, (Point{250, 40}));

  ASSERT_EQ(playFrame(b.game), Flow::Play);  // no bounce now: the pusher goes on
  EXPECT_EQ(b.s.pusher, (Point{248, 40}));
}

TEST(FrameOrderTest, TheBallIsRedrawnFirstAndThePusherOverIt) {
  PlayBench b;
  b.s.ball = {100, 100};
  b.s.ballDx = b.s.ballDy = 1;
  b.s.pusher = {99, 99};  // its left side, x 100, lies on the ball's blank left column
  b.pixel(111, 104, 2);   // the ball bounces, so the pusher stays where it was redrawn
  b.pc.PUTSPRITE(b.s.hole.x, b.s.hole.y, b.s.holeImage);
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  ASSERT_EQ(b.s.pusher, (Point{99, 99}));
  // The ball moved on to (101, 101), leaving column 100 as the redraw left it.
  for (int y = 100; y <= 105; ++y) EXPECT_EQ(b.at(100, y), 2) << y;
}

TEST(FrameOrderTest, TheEscapeKeyEndsTheFrameBeforeTheBallMoves) {
  PlayBench b;
  b.pc.PUTSPRITE(b.s.hole.x, b.s.hole.y, b.s.holeImage);
  b.platform.press('+');
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.pusher, b.s.pusherStart);
  EXPECT_EQ(b.s.ball, (Point{200, 100}));
  // The ball was never drawn before the frame: its redraw in place shows it.
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.at(200 + i, 100 + j), b.s.ballImage.pixel(i, j));
  }
  ASSERT_EQ(b.platform.tones.size(), 1u);
  EXPECT_EQ(b.platform.tones[0].hertz, 100);
  // The two seconds of the escape count on the hole clock.
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:02");
}

}  // namespace
}  // namespace quib
