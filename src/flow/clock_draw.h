#pragma once

#include <cstdint>

namespace quib {

class Pc;

// A draw of 1 to n made the game's way: the generator is reseeded with the
// clock's seconds right before it.
std::int16_t clockDraw(Pc& pc, std::int16_t n);

}  // namespace quib
