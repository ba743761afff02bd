#pragma once

#include <array>
#include <cstdint>

namespace quib {

// The IBM PC code page 437 8x8 character images: glyph c is bytes 8c to 8c+7,
// row 0 first, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, 2048> kGlyphs;

inline std::uint8_t glyphRow(std::uint8_t code, int row) { return kGlyphs[code * 8u + static_cast<unsigned>(row)]; }

}  // namespace quib
