#pragma once

#include <cstdint>

namespace quib {

// The game's random generator: a 24-bit linear congruential state. Reseeding
// replaces only bits 8-23, so two draws after the same seed still differ.
class RandomGenerator {
 public:
  void seed(double value);
  float next();
  std::uint32_t state() const { return x_; }

 private:
  std::uint32_t x_ = 0x050000;
};

}  // namespace quib
