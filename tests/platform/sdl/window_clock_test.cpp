// The machine's clock as the window reads it: the waits end at once for an
// event, and the time of day is the system's.
#include "platform/sdl/window_clock.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

#include <gtest/gtest.h>

namespace quib {
namespace {

class RealClock : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }

  static void pushKey() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_g;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  RealWindowClock& clock = RealWindowClock::shared();
};

// Were an event not to wake them, these waits would take ten minutes.
TEST_F(RealClock, AnEventWakesASleepAndStaysToBeTaken) {
  pushKey();
  EXPECT_TRUE(clock.sleep(600 * kSecond));
  SDL_Event event{};
  ASSERT_EQ(SDL_PollEvent(&event), 1);
  EXPECT_EQ(event.key.keysym.sym, SDLK_g);
  EXPECT_FALSE(clock.sleep(kMillisecond));
  EXPECT_FALSE(clock.sleep(0));
}

TEST_F(RealClock, AWaitForAnEventTakesIt) {
  pushKey();
  SDL_Event event{};
  ASSERT_TRUE(clock.waitForEvent(event, 600 * kSecond));
  EXPECT_EQ(event.type, SDL_KEYDOWN);
  EXPECT_EQ(event.key.keysym.sym, SDLK_g);
  EXPECT_FALSE(clock.waitForEvent(event, 0));
}

Nanos secondOfDay(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * kSecond;
}

TEST_F(RealClock, TheTimeOfDayIsTheSystemsToTheHundredth) {
  const Nanos from = secondOfDay(std::time(nullptr));
  const Nanos now = clock.timeOfDay();
  const Nanos to = secondOfDay(std::time(nullptr)) + kSecond;
  EXPECT_EQ(now % (10 * kMillisecond), 0);
  // Across midnight the second after lies before the second before.
  if (from < to) {
    EXPECT_GE(now, from);
    EXPECT_LT(now, to);
  } else {
    EXPECT_TRUE(now >= from || now < to) << now;
  }
}

}  // namespace
}  // namespace quib
