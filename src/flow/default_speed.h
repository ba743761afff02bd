#pragma once

#include <cstdint>

namespace quib {

// The speed count a machine of the given speed rating starts with.
std::int16_t defaultSpeedCount(std::int16_t rating);

// The speed rating of the machine the game runs on.
std::int16_t processorRating();

}  // namespace quib
