#include "app/pacer.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;

TEST(Pacer, SleepsUntilEmulatedTimeIsDue) {
  Pacer pacer(5000 * ms, 0);
  EXPECT_EQ(pacer.sleepBefore(5000 * ms, 100 * ms), 100 * ms);
  EXPECT_EQ(pacer.sleepBefore(5060 * ms, 100 * ms), 40 * ms);
  EXPECT_EQ(pacer.sleepBefore(5100 * ms, 100 * ms), 0);
}

TEST(Pacer, CatchesUpASmallBacklog) {
  Pacer pacer(0, 0);
  // 200 ms behind: no sleep, and the next frames run without sleeping until
  // the game has caught up with the wall clock.
  EXPECT_EQ(pacer.sleepBefore(300 * ms, 100 * ms), 0);
  EXPECT_EQ(pacer.sleepBefore(310 * ms, 200 * ms), 0);
  EXPECT_EQ(pacer.sleepBefore(320 * ms, 330 * ms), 10 * ms);
}

TEST(Pacer, DropsABacklogOfMoreThanAQuarterSecond) {
  Pacer pacer(0, 0);
  // A stall of two seconds: the mapping starts again from now.
  EXPECT_EQ(pacer.sleepBefore(2100 * ms, 100 * ms), 0);
  EXPECT_EQ(pacer.wallFor(100 * ms), 2100 * ms);
  EXPECT_EQ(pacer.sleepBefore(2100 * ms, 150 * ms), 50 * ms);
  // Just at the limit the backlog is still caught up.
  Pacer edge(0, 0);
  EXPECT_EQ(edge.sleepBefore(350 * ms, 100 * ms), 0);
  EXPECT_EQ(edge.wallFor(100 * ms), 100 * ms);
}

TEST(Pacer, WaitingForAKeyFollowsTheWallClock) {
  Pacer pacer(1000 * ms, 40 * ms);
  EXPECT_EQ(pacer.follow(1100 * ms, 40 * ms, 100 * ms), 140 * ms);
  EXPECT_EQ(pacer.follow(1150 * ms, 140 * ms, 100 * ms), 190 * ms);
  // Never back: emulated time already past the wall clock stays.
  EXPECT_EQ(pacer.follow(1160 * ms, 500 * ms, 100 * ms), 500 * ms);
}

TEST(Pacer, AStallWhileWaitingForAKeyDoesNotMoveEmulatedTime) {
  Pacer pacer(0, 0);
  // Asked to sleep 100 ms, woken ten seconds later: a suspended machine.
  EXPECT_EQ(pacer.follow(10 * kSecond, 0, 100 * ms), 0);
  EXPECT_EQ(pacer.follow(10 * kSecond + 50 * ms, 0, 100 * ms), 50 * ms);
  // A late wake-up within the limit still counts as waiting.
  Pacer late(0, 0);
  EXPECT_EQ(late.follow(300 * ms, 0, 100 * ms), 300 * ms);
}

}  // namespace
}  // namespace quib
