#pragma once

#include <cstdint>

namespace quib {

class Pc;

// Clears the 80-column text screen by scrolling four bands of twenty columns
// alternately down and up, one line at a time.
void SPLIT(Pc& pc);
std::int16_t TEXTROWS(const Pc& pc);
void SCROLLDOWN(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::int16_t lines);
void SCROLLUP(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines);

}  // namespace quib
