/*
 * Moves drawRandom's result up by one, so 0 becomes 1.
 */
#include "flow/clock_draw.h"

#include "host/draw_random.h"

namespace quib {

std::int16_t clockDraw(Pc& pc, std::int16_t n) { return static_cast<std::int16_t>(drawRandom(pc, n) + 1); }

}  // namespace quib
