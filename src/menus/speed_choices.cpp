#include "menus/speed_choices.h"

#include <cmath>

namespace quib {

// The products are formed in int and cut back to 16 bits: two's complement wrap.
std::int16_t muchSlower(std::int16_t s) { return static_cast<std::int16_t>(4 * s - 9); }
std::int16_t slower(std::int16_t s) { return static_cast<std::int16_t>(2 * s - 15); }
std::int16_t faster(std::int16_t s) { return static_cast<std::int16_t>(std::nearbyint(s / 2.0 + 5)); }
std::int16_t muchFaster(std::int16_t s) { return static_cast<std::int16_t>(std::nearbyint(s / 4.0 + 7)); }

}  // namespace quib
