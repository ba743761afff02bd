/*
 * Draws a whole number by scaling a random fraction.
 */
#include <cmath>
#include <string>

#include "game/course.h"
#include "host/pc.h"

namespace quib {

std::int16_t clockDraw(Pc& pc, std::int16_t n) {
  const std::string now = pc.READCLOCK();
  const int seconds = 10 * (now[6] - '0') + (now[7] - '0');
  pc.SEEDRANDOM(seconds);
  const float r = pc.RANDOM();
  // With n = 12, r = 0.5 gives floor(6.0) + 1 = 7.
  return static_cast<std::int16_t>(std::floor(static_cast<float>(n) * r) + 1);
}

}  // namespace quib
