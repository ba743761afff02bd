/*
 * Converts between emulated nanoseconds and timer ticks, with 128-bit products where the result
 * must be exact.
 */
#include "host/time.h"

#include <cmath>

namespace quib {

namespace {
__extension__ using Wide = __int128;
constexpr std::int64_t kPitClock = 1193182;
constexpr std::int64_t kTickDivisor = 65536;
}  // namespace

std::int64_t tickIndex(Nanos t) {
  if (t <= 0) return 0;
  return static_cast<std::int64_t>(static_cast<Wide>(t) * kPitClock / (static_cast<Wide>(kTickDivisor) * kSecond));
}

Nanos tickBoundary(std::int64_t tick) {
  if (tick <= 0) return 0;
  const Wide num = static_cast<Wide>(tick) * kTickDivisor * kSecond;
  // Rounded up so that tickIndex gives this tick back: tick 1 begins at 54925402, and 54925401
  // still counts as 0.
  return static_cast<Nanos>((num + kPitClock - 1) / kPitClock);
}

Nanos ticksToNanos(double ticks) {
  // Written this way round, the test catches NaN too.
  if (!(ticks > 0)) return 0;
  return static_cast<Nanos>(
      std::llround(ticks * static_cast<double>(kTickDivisor) * 1e9 / static_cast<double>(kPitClock)));
}

}  // namespace quib
