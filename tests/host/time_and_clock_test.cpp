/*
 * Checks the emulated clock, timer ticks, delays, tones and random numbers against exact figures.
 * now() counts nanoseconds from the machine's start and moves only when a call takes emulated
 * time, so results do not depend on the host's speed. READCLOCK adds that time to the starting
 * time of day or to the last SETCLOCK.
 */
#include <gtest/gtest.h>

#include "host/time.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

constexpr Nanos at(int h, int m, int s, int hundredths = 0) {
  return ((h * 60 + m) * 60 + s) * kSecond + hundredths * 10 * kMillisecond;
}

TEST(Clock, ReadclockRoundsToTheNearestSecondAndWrapsAtMidnight) {
  struct Case {
    Nanos start;
    const char* shown;
  };
  const Case cases[] = {
      {at(10, 15, 59, 50), "10:16:00"}, {at(10, 15, 59, 49), "10:15:59"}, {at(23, 59, 59, 50), "00:00:00"},
      {at(0, 0, 0), "00:00:00"},        {at(9, 59, 59, 99), "10:00:00"},  {at(12, 0, 0, 0), "12:00:00"},
  };
  for (const auto& c : cases) {
    TestMachine m(c.start);
    EXPECT_EQ(m.pc.READCLOCK(), c.shown);
  }
}

TEST(Clock, SetclockStartsTheClockAgainFromTheWholeSecond) {
  // Five seconds are 90 ticks, about 4.94 s, so the clock stands near 12:00:05.64 and shows 06.
  // Had SETCLOCK kept the .64, the 59.32 s wait below would show 11:01:00.
  TestMachine m(at(12, 0, 0, 70));
  m.pc.WAITSECONDS(5);
  const std::string before = m.pc.READCLOCK();
  EXPECT_EQ(before, "12:00:06");
  m.pc.SETCLOCK("11:00:00");
  EXPECT_EQ(m.pc.READCLOCK(), "11:00:00");
  m.pc.WAITSECONDS(60);  // 1080 ticks, a little less than a minute
  EXPECT_EQ(m.pc.READCLOCK(), "11:00:59");
  m.pc.SETCLOCK("23:59:59");
  m.pc.WAITSECONDS(2);
  EXPECT_EQ(m.pc.READCLOCK(), "00:00:01");
}

TEST(Ticks, WaitsEndAtTickBoundariesAndZeroReturnsAtOnce) {
  TestMachine m;
  m.pc.WAITTICKS(0);
  m.pc.WAITSECONDS(0);
  EXPECT_EQ(m.pc.now(), 0);
  m.pc.WAITTICKS(1);
  EXPECT_EQ(m.pc.now(), tickBoundary(1));
  m.pc.FRAMEDELAY(100);  // off the boundary now
  m.pc.WAITTICKS(3);     // the first change comes early: less than 3 whole ticks
  // The changes counted are those to ticks 2, 3 and 4.
  EXPECT_EQ(m.pc.now(), tickBoundary(4));
  m.pc.WAITSECONDS(1);
  EXPECT_EQ(m.pc.now(), tickBoundary(22));
  EXPECT_NEAR(static_cast<double>(tickBoundary(18)) / kSecond, 0.9887, 0.0001);
}

TEST(Ticks, TickLengthIsTheTimersDivisor) {
  EXPECT_EQ(tickBoundary(1193182), 65536 * kSecond);
  EXPECT_EQ(tickIndex(65536 * kSecond), 1193182);
  EXPECT_EQ(tickIndex(tickBoundary(1000) - 1), 999);
  EXPECT_EQ(tickIndex(tickBoundary(1000)), 1000);
  EXPECT_EQ(ticksToNanos(1.0), 54925401);
}

TEST(Ticks, WaitCountsAreUnsignedSixteenBit) {
  TestMachine m;
  m.pc.WAITTICKS(-1);  // 65535 ticks
  EXPECT_EQ(m.pc.now(), tickBoundary(65535));
}

TEST(FrameDelay, LastsSixPointTwoFiveMicrosecondsAPassAndNothingBelowOne) {
  TestMachine m;
  m.pc.FRAMEDELAY(0);
  m.pc.FRAMEDELAY(-5);
  EXPECT_EQ(m.pc.now(), 0);
  // 2280 passes of 6250 ns each.
  m.pc.FRAMEDELAY(2280);
  EXPECT_EQ(m.pc.now(), 14'250'000);
}

TEST(Tones, ATonesWaitsForTheOneBeforeItAndReturnsAtOnce) {
  TestMachine m;
  m.pc.TONE(500, 2);
  EXPECT_EQ(m.pc.now(), 0);
  // Waits until the first tone's 2 ticks are over and only then starts its own.
  m.pc.TONE(800, 0.5);
  EXPECT_EQ(m.pc.now(), ticksToNanos(2));
  ASSERT_EQ(m.platform.tones.size(), 2u);
  EXPECT_EQ(m.platform.tones[0].hertz, 500);
  EXPECT_EQ(m.platform.tones[0].start, 0);
  EXPECT_EQ(m.platform.tones[0].length, ticksToNanos(2));
  EXPECT_EQ(m.platform.tones[1].start, ticksToNanos(2));
  m.pc.WAITTICKS(100);
  m.pc.TONE(100, 0.01);  // the earlier tone is long over
  EXPECT_EQ(m.platform.tones[2].start, m.pc.now());
}

TEST(Random, MatchesTheWorkedExamples) {
  RandomGenerator r;
  EXPECT_NEAR(r.next(), 0.7055475f, 1e-7);
  EXPECT_NEAR(r.next(), 0.5334240f, 1e-7);
  EXPECT_NEAR(r.next(), 0.5795186f, 1e-7);

  RandomGenerator s;
  s.seed(37);
  EXPECT_NEAR(s.next(), 0.0423700f, 1e-7);
  // The low byte of the state survives seeding and next() has changed it, so the same seed gives
  // another number.
  s.seed(37);
  EXPECT_NEAR(s.next(), 0.9595104f, 1e-7);
}

TEST(Random, ReseedingReplacesBitsEightToTwentyThree) {
  struct Case {
    double seed;
    std::uint32_t w;
  };
  // w agrees with the XOR of the double's two top 16-bit words: 37 is 0x40428000 followed by
  // zeros, and 0x4042 ^ 0x8000 = 0xC042. A new generator's low byte is 0 and stays so.
  for (const Case c : {Case{0, 0}, Case{1, 0x3FF0}, Case{37, 0xC042}}) {
    RandomGenerator r;
    r.seed(c.seed);
    EXPECT_EQ(r.state(), (c.w << 8) | 0x00u) << c.seed;
  }
}

}  // namespace
}  // namespace quib
