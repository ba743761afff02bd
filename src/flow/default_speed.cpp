#include "flow/default_speed.h"

namespace quib {

std::int16_t defaultSpeedCount(std::int16_t rating) {
  // Rating 4 is the one exception to 285 passes per point of rating: such a
  // machine starts at 85 passes, not 1140, as it always has in this game.
  if (rating == 4) return 85;
  return static_cast<std::int16_t>(285 * rating);
}

std::int16_t processorRating() {
  // The rating measures how fast the empty delay loop of a frame runs, so
  // that the default count gives about the same delay per frame on every
  // machine. Here the loop does not run on the processor: each pass waits a
  // fixed 6.25 us of the PC's own time, as a pass did on an 8 MHz PC/AT, so
  // every machine is rated 8, and its 2280 passes make a 14.25 ms delay.
  return 8;
}

}  // namespace quib
