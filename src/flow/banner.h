/*
 * Declares the drawing of text as letters eight cells square.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace quib {

class Pc;

void BANNER(Pc& pc, std::string_view text, std::string_view fill, std::int16_t row, std::int16_t column,
            std::int16_t attribute);

}  // namespace quib
