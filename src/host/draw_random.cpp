#include "host/draw_random.h"

#include <algorithm>
#include <string>

#include "host/pc.h"

namespace quib {

std::int16_t drawRandom(Pc& pc, std::int16_t n) {
  const std::string now = pc.READCLOCK();
  pc.SEEDRANDOM(10 * (now[6] - '0') + (now[7] - '0'));
  const float product = pc.RANDOM() * static_cast<float>(n);
  // The callers index with the draw, so it must stay below n. A random number
  // below 1 times n does round below n in single precision, but that rests on
  // the rounding alone; the bound keeps the draw safe whatever the product.
  const int highest = std::max(n - 1, 0);
  return static_cast<std::int16_t>(std::clamp(static_cast<int>(product), 0, highest));
}

}  // namespace quib
