#include "host/random.h"

#include <cstdint>
#include <cstring>

namespace quib {

void RandomGenerator::seed(double value) {
  // The bytes of the double as they lie in memory (std::bit_cast is not in
  // every standard library the game is built with).
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  const auto high = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);  // bytes 4 and 5
  const auto top = static_cast<std::uint32_t>(bits >> 48);               // bytes 6 and 7
  const std::uint32_t w = high ^ top;
  x_ = (w << 8) | (x_ & 0xFFu);
}

float RandomGenerator::next() {
  x_ = (x_ * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(x_) / 16777216.0f;
}

}  // namespace quib
