#include "host/draw_random.h"

#include <array>

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

constexpr Nanos noonPlus(int seconds, int milliseconds = 0) {
  return (12 * 3600 + seconds) * kSecond + milliseconds * kMillisecond;
}

// Five draws of 33 at each of four seconds, from the first state of the
// generator. Seconds 9 and 37 reseed bits 8-23 with 4022 and C042, whose
// draws lie close together: they agree draw for draw.
TEST(DrawRandom, ReseedsWithTheClocksSecondsBeforeEveryDraw) {
  struct Case {
    int second;
    std::array<std::int16_t, 5> draws;
  };
  for (const Case& c : {Case{0, {25, 22, 15, 28, 22}}, Case{9, {1, 31, 24, 4, 31}}, Case{37, {1, 31, 24, 4, 31}},
                        Case{59, {31, 29, 21, 1, 28}}}) {
    // The hundredths do not matter, only the second the clock shows.
    TestMachine m(noonPlus(c.second, 300));
    for (std::size_t draw = 0; draw < c.draws.size(); ++draw) {
      EXPECT_EQ(drawRandom(m.pc, 33), c.draws[draw]) << "second " << c.second << ", draw " << draw;
    }
  }
}

TEST(DrawRandom, TheSameSecondTwiceStillDrawsAfresh) {
  // From the first state, a reseed with 37 gives 0.0423700 and the next one
  // 0.9595104: the reseed keeps the generator's low bits.
  TestMachine m(noonPlus(37));
  EXPECT_EQ(drawRandom(m.pc, 10), 0);
  EXPECT_EQ(drawRandom(m.pc, 10), 9);
}

TEST(DrawRandom, MultipliesInSinglePrecision) {
  // After 207 earlier draws a reseed with 59 gives a number whose product
  // with 67 is 48.99999... exactly but rounds to 49 in single precision.
  TestMachine m(noonPlus(59));
  for (int i = 0; i < 207; ++i) m.pc.RANDOM();
  EXPECT_EQ(drawRandom(m.pc, 67), 49);
}

TEST(DrawRandom, StaysBelowNForEveryStateADrawCanStartFrom) {
  // A reseed sets bits 8-23 from the second and keeps bits 0-7, which the
  // earlier draws have stepped through all 256 values.
  for (int second = 0; second < 60; ++second) {
    TestMachine m(noonPlus(second));
    for (const std::int16_t n : {1, 4, 10, 12, 13, 23, 33, 1000}) {
      for (int earlier = 0; earlier < 256; ++earlier) {
        const std::int16_t drawn = drawRandom(m.pc, n);
        ASSERT_GE(drawn, 0) << "second " << second << ", n " << n;
        ASSERT_LT(drawn, n) << "second " << second << ", n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace quib
