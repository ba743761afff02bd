#pragma once

#include <cstdint>

namespace quib {

// The option menu's new speed count from the current one. The slower choices
// are 16-bit integer arithmetic and wrap to a negative count (no delay at all)
// from 8195 and 16392 upwards, as the game always did; the faster ones are
// worked out in floating point and rounded to the nearest count, halves to the
// even neighbour, so repeated use settles at 10 (faster) and 9 or 10 (much faster).
std::int16_t muchSlower(std::int16_t s);  // 4 s - 9
std::int16_t slower(std::int16_t s);      // 2 s - 15
std::int16_t faster(std::int16_t s);      // s / 2 + 5
std::int16_t muchFaster(std::int16_t s);  // s / 4 + 7

}  // namespace quib
