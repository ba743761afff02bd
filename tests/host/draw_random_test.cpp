#include "host/draw_random.h"

#include <gtest/gtest.h>

#include "host/random.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

constexpr Nanos noonPlus(int seconds, int milliseconds = 0) {
  return (12 * 3600 + seconds) * kSecond + milliseconds * kMillisecond;
}

TEST(DrawRandom, ReseedsWithTheClocksSecondsBeforeEveryDraw) {
  for (const int second : {0, 9, 37, 59}) {
    // The hundredths do not matter, only the second the clock shows.
    TestMachine m(noonPlus(second, 300));
    RandomGenerator model;
    for (int draw = 0; draw < 5; ++draw) {
      model.seed(second);
      const auto expected = static_cast<std::int16_t>(model.next() * 33.0f);
      EXPECT_EQ(drawRandom(m.pc, 33), expected) << "second " << second << ", draw " << draw;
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
