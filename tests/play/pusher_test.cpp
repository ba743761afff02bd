#include "play/pusher.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/pc_settings.h"
#include "play_bench.h"

namespace quib {
namespace {

using testing::PlayBench;

Point moved(Point p, int direction) {
  switch (direction) {
    case 1: p.y = static_cast<std::int16_t>(p.y - 2); break;
    case 2: p.y = static_cast<std::int16_t>(p.y + 2); break;
    case 3: p.x = static_cast<std::int16_t>(p.x - 2); break;
    case 4: p.x = static_cast<std::int16_t>(p.x + 2); break;
    default: break;
  }
  return p;
}

// The pusher stands at (100, 100); one pixel is put down relative to it.
struct ProbeCase {
  int dx, dy;
  int direction;  // what the pusher turns to; 0: nothing hit
};

class PusherProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PusherProbeTest, MagentaAndWhiteTurnThePusherCyanDoesNot) {
  const ProbeCase c = GetParam();
  for (const int colour : {1, 2, 3}) {
    // Start in a direction that no probe sets, so that a turn shows.
    for (const std::int16_t before : {std::int16_t{1}, std::int16_t{4}}) {
      if (before == c.direction) continue;
      PlayBench b;
      b.s.pusher = {100, 100};
      b.s.pusherDirection = before;
      b.pixel(100 + c.dx, 100 + c.dy, colour);

      pusherStep(b.game);

      const bool hits = c.direction != 0 && colour != 1;
      const int after = hits ? c.direction : before;
      SCOPED_TRACE(::testing::Message() << "pixel (" << c.dx << ", " << c.dy << ") colour " << colour << ", direction "
                                        << before);
      EXPECT_EQ(b.s.pusherDirection, after);
      EXPECT_EQ(b.s.pusher, moved({100, 100}, after));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PusherEverySide, PusherProbeTest,
                         ::testing::Values(
                             // below: go up
                             ProbeCase{4, 10, 1}, ProbeCase{0, 10, 1}, ProbeCase{3, 11, 1}, ProbeCase{7, 10, 1},
                             // left: go right
                             ProbeCase{-3, 4, 4}, ProbeCase{-4, 4, 4}, ProbeCase{-3, 0, 4}, ProbeCase{-3, 7, 4},
                             // right: go left
                             ProbeCase{10, 4, 3}, ProbeCase{9, 4, 3}, ProbeCase{10, 0, 3}, ProbeCase{10, 7, 3},
                             // above: go down
                             ProbeCase{3, -3, 2}, ProbeCase{7, -3, 2}, ProbeCase{3, -2, 2}, ProbeCase{0, -3, 2},
                             // points that are not read
                             ProbeCase{4, 9, 0}, ProbeCase{1, 10, 0}, ProbeCase{4, 11, 0}, ProbeCase{-2, 4, 0},
                             ProbeCase{-5, 4, 0}, ProbeCase{-3, 1, 0}, ProbeCase{8, 4, 0}, ProbeCase{11, 4, 0},
                             ProbeCase{10, 1, 0}, ProbeCase{3, -1, 0}, ProbeCase{3, -4, 0}, ProbeCase{4, -3, 0}));

TEST(PusherProbeOrderTest, TheFirstGroupThatHitsDecides) {
  struct Case {
    Point a, b;
    int direction;
  };
  const std::vector<Case> cases{
      {{4, 10}, {3, -3}, 1},  // below before above
      {{-3, 4}, {10, 4}, 4},  // left before right
      {{10, 4}, {3, -3}, 3},  // right before above
      {{4, 10}, {-3, 4}, 1},  // below before left
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.pusher = {100, 100};
    b.s.pusherDirection = 2;
    b.pixel(100 + c.a.x, 100 + c.a.y, 2);
    b.pixel(100 + c.b.x, 100 + c.b.y, 3);
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusherDirection, c.direction);
  }
}

TEST(PusherStepTest, ErasesTheOldPlaceAndDrawsTheNewOne) {
  PlayBench b;
  b.s.pusher = {100, 100};
  b.s.pusherDirection = 4;
  b.pc.PUTSPRITE(100, 100, b.s.pusherImage);
  pusherStep(b.game);
  EXPECT_EQ(b.s.pusher, (Point{102, 100}));
  EXPECT_EQ(b.at(101, 101), 0);  // the old frame's corner, not covered by the new image
  EXPECT_EQ(b.at(102, 101), 0);
  EXPECT_EQ(b.at(103, 101), 2);  // the new frame
  EXPECT_EQ(b.at(104, 102), 3);  // the new inner dot
}

TEST(PusherStepTest, TheBallsWhiteCentreTurnsItButItsOutlineDoesNot) {
  {
    PlayBench b;
    b.s.pusher = {100, 100};
    b.s.pusherDirection = 4;
    b.pc.PUTSPRITE(106, 101, b.s.ballImage);  // centre at (109-110, 104-105): on a right probe
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusherDirection, 3);
    EXPECT_EQ(b.s.pusher, (Point{98, 100}));
  }
  {
    PlayBench b;
    b.s.pusher = {100, 100};
    b.s.pusherDirection = 4;
    b.pc.PUTSPRITE(109, 100, b.s.ballImage);  // only the cyan outline lies on the right probes
    ASSERT_EQ(b.at(110, 104), 1);
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusherDirection, 4);
    EXPECT_EQ(b.s.pusher, (Point{102, 100}));
  }
}

TEST(PusherStepTest, TheHolesWhiteRingTurnsItLikeAWall) {
  PlayBench b;
  b.s.pusher = {100, 100};
  b.s.pusherDirection = 4;
  b.pc.PUTSPRITE(108, 100, b.s.holeImage);  // its ring's left side at x 109
  pusherStep(b.game);
  EXPECT_EQ(b.s.pusherDirection, 3);
}

TEST(PusherStepTest, AWallCellBelowTurnsItUpWhileItRunsSideways) {
  PlayBench b;
  b.s.pusher = {100, 100};
  b.s.pusherDirection = 3;
  b.wallCell(14, 13);  // x 96-103, y 104-111: under the pusher's probes at y 110
  pusherStep(b.game);
  EXPECT_EQ(b.s.pusherDirection, 1);
  EXPECT_EQ(b.s.pusher, (Point{100, 98}));
}

// Each edge: the pusher runs two pixels past the limit, then the edge rule
// brings it back one and turns it, and the move takes it two further.
TEST(PusherEdgeTest, EachEdgeTurnsThePusherBack) {
  struct Case {
    Point from;
    std::int16_t direction;
    Point first, second;
    std::int16_t turned;
  };
  const std::vector<Case> cases{
      {{100, 4}, 1, {100, 2}, {100, 5}, 2},        // top: 4 -> 2 -> 3 -> 5
      {{4, 100}, 3, {2, 100}, {5, 100}, 4},        // left
      {{100, 167}, 2, {100, 169}, {100, 166}, 1},  // bottom: 169 -> 168 -> 166
      {{305, 100}, 4, {307, 100}, {304, 100}, 3},  // right: 307 -> 306 -> 304
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.pusher = c.from;
    b.s.pusherDirection = c.direction;
    SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.y << ")");
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusher, c.first);
    EXPECT_EQ(b.s.pusherDirection, c.direction);
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusher, c.second);
    EXPECT_EQ(b.s.pusherDirection, c.turned);
  }
}

// Both parities at every edge: a pusher two pixels a frame reaches a limit
// on it or one pixel past it. It turns back one pixel past the limit, never
// earlier, and never gets further than two past it.
TEST(PusherEdgeTest, BothParitiesTurnOnePixelPastEachLimit) {
  struct Case {
    const char* edge;
    Point from;
    std::int16_t direction;
    std::vector<Point> places;  // after each of five steps
    int turnsAt;                // the step that turns it round, from 1
    std::int16_t turned;
  };
  const std::vector<Case> cases{
      // the top edge: y < 4 turns it down
      {"top, odd", {100, 7}, 1, {{100, 5}, {100, 3}, {100, 6}, {100, 8}, {100, 10}}, 3, 2},
      {"top, even", {100, 8}, 1, {{100, 6}, {100, 4}, {100, 2}, {100, 5}, {100, 7}}, 4, 2},
      // the bottom edge: y > 167 turns it up
      {"bottom, even", {100, 164}, 2, {{100, 166}, {100, 168}, {100, 165}, {100, 163}, {100, 161}}, 3, 1},
      {"bottom, odd", {100, 165}, 2, {{100, 167}, {100, 169}, {100, 166}, {100, 164}, {100, 162}}, 3, 1},
      // the left edge: x < 4 turns it right
      {"left, odd", {7, 100}, 3, {{5, 100}, {3, 100}, {6, 100}, {8, 100}, {10, 100}}, 3, 4},
      {"left, even", {8, 100}, 3, {{6, 100}, {4, 100}, {2, 100}, {5, 100}, {7, 100}}, 4, 4},
      // the right edge: x > 305 turns it left
      {"right, even", {302, 100}, 4, {{304, 100}, {306, 100}, {303, 100}, {301, 100}, {299, 100}}, 3, 3},
      {"right, odd", {303, 100}, 4, {{305, 100}, {307, 100}, {304, 100}, {302, 100}, {300, 100}}, 3, 3},
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.pusher = c.from;
    b.s.pusherDirection = c.direction;
    for (std::size_t step = 0; step < c.places.size(); ++step) {
      SCOPED_TRACE(::testing::Message() << c.edge << ", step " << step + 1);
      pusherStep(b.game);
      EXPECT_EQ(b.s.pusher, c.places[step]);
      EXPECT_EQ(b.s.pusherDirection, static_cast<int>(step) + 1 < c.turnsAt ? c.direction : c.turned);
    }
  }
}

TEST(PusherEdgeTest, InACornerOnlyTheFirstRuleApplies) {
  struct Case {
    Point from;
    std::int16_t direction;
    Point after;
    std::int16_t turned;
  };
  const std::vector<Case> cases{
      {{2, 2}, 1, {2, 5}, 2},      // top before left
      {{2, 169}, 3, {2, 166}, 1},  // bottom before left
      {{307, 2}, 4, {307, 5}, 2},  // top before right
      {{2, 100}, 2, {5, 100}, 4},  // the left alone
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.pusher = c.from;
    b.s.pusherDirection = c.direction;
    pusherStep(b.game);
    EXPECT_EQ(b.s.pusher, c.after);
    EXPECT_EQ(b.s.pusherDirection, c.turned);
  }
}

TEST(PusherEscapeTest, JumpsBackToTheStartWithItsToneAndTwoSecondsOfPause) {
  for (const std::int16_t soundFlag : {std::int16_t{0}, std::int16_t{1}}) {
    PlayBench b;
    b.s.soundFlag = soundFlag;
    b.s.pusher = {150, 100};
    b.s.pusherStart = {40, 40};
    b.s.pusherDirection = 3;
    b.pc.PUTSPRITE(150, 100, b.s.pusherImage);
    const Nanos before = b.pc.now();

    pusherEscape(b.game);

    EXPECT_EQ(b.s.pusher, (Point{40, 40}));
    EXPECT_EQ(b.s.pusherDirection, 3);
    EXPECT_EQ(b.at(151, 101), 0);  // erased where it stood
    EXPECT_EQ(b.at(41, 41), 2);    // drawn at the start
    EXPECT_EQ(b.at(42, 42), 3);
    ASSERT_EQ(b.platform.tones.size(), 1u);  // sounded whatever the sound flag
    EXPECT_EQ(b.platform.tones[0].hertz, 100);
    EXPECT_EQ(b.platform.tones[0].length, ticksToNanos(2));
    // Two waits of 18 ticks each; the first tick of a wait may come at once.
    const Nanos waited = b.pc.now() - before;
    EXPECT_GT(waited, ticksToNanos(35) - kMillisecond);
    EXPECT_LE(waited, ticksToNanos(36) + kMillisecond);
  }
}

// What the pusher's old and new places show at a wait of the host.
struct Moment {
  Nanos at;
  std::int16_t oldPlace, start;
};

TEST(PusherEscapeTest, ShowsThePusherAtItsStartOnlyAfterTheFirstSecond) {
  testing::TestPlatform platform;
  std::vector<Moment> seen;
  platform.onSync = [&](Pc& pc) { seen.push_back({pc.now(), pc.GETPIXEL(151, 101), pc.GETPIXEL(41, 41)}); };
  Pc pc(platform, PcSettings{});
  Game game(pc);
  pc.PLAYSCREEN();
  GameState& s = game.state;
  s.pusherImage = testing::pusherPicture();
  s.pusher = {150, 100};
  s.pusherStart = {40, 40};
  pc.PUTSPRITE(150, 100, s.pusherImage);

  pusherEscape(game);

  // The tone starts at once; the first second passes with the pusher
  // nowhere, the second with it at its start.
  ASSERT_EQ(platform.tones.size(), 1u);
  EXPECT_EQ(platform.tones[0].start, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].at, tickBoundary(18));
  EXPECT_EQ(seen[0].oldPlace, 0);
  EXPECT_EQ(seen[0].start, 0);
  EXPECT_EQ(seen[1].at, tickBoundary(36));
  EXPECT_EQ(seen[1].start, 2);
}

}  // namespace
}  // namespace quib
