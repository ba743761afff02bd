#pragma once

#include <cstdint>

namespace quib {

class Pc;

// A random whole number from 0 to n - 1, drawn the game's way: the generator
// is reseeded with the clock's seconds right before the draw, and the random
// number is multiplied by n in single precision, as the game always did.
std::int16_t drawRandom(Pc& pc, std::int16_t n);

}  // namespace quib
