#pragma once

#include <cstdint>

namespace quib {

// Emulated time, in nanoseconds since the emulated PC was switched on.
using Nanos = std::int64_t;

constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kDay = 24 * 3600 * kSecond;

// The PC's timer ticks 1193182 / 65536 times a second, about 18.2065.
std::int64_t tickIndex(Nanos t);        // ticks completed at time t
Nanos tickBoundary(std::int64_t tick);  // the moment tick number `tick` begins
Nanos ticksToNanos(double ticks);       // a tone or wait length given in ticks

}  // namespace quib
