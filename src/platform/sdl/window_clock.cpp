/*
 * Turns the steady clock, the system clock and SDL's event waits into nanosecond values; nothing
 * is kept between calls, so one shared object serves them all.
 */
#include "platform/sdl/window_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace quib {

RealWindowClock& RealWindowClock::shared() {
  static RealWindowClock clock;
  return clock;
}

Nanos RealWindowClock::now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Nanos RealWindowClock::timeOfDay() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::system_clock::from_time_t(seconds))
          .count();
  // Held to 0–99 in case the whole-second conversion rounds up and leaves a negative fraction; 457
  // ms gives 45, hence 450 ms.
  const Nanos hundredths = std::clamp<Nanos>(fraction / 10, 0, 99);
  // A leap second can read 60; capping it at 59 keeps the result below 24 hours.
  return ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * kSecond +
         hundredths * 10 * kMillisecond;
}

// SDL waits in whole milliseconds: it wakes early for an event in all but
// the last two milliseconds, which are slept exactly.
bool RealWindowClock::sleep(Nanos length) {
  if (length >= 2 * kMillisecond) {
    // False can come before `length` has passed: 16.7 ms waits only 15.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(length / kMillisecond) - 1) != 0;
  }
  if (length > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(length));
  return false;
}

bool RealWindowClock::waitForEvent(SDL_Event& event, Nanos length) {
  // Under 1 ms this becomes 0, a poll without waiting.
  return SDL_WaitEventTimeout(&event, static_cast<int>(length / kMillisecond)) != 0;
}

}  // namespace quib
