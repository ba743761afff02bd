#pragma once

#include <array>
#include <cstdint>

namespace quib {

// An 8 x 8 image of 2-bit pixels packed as ten 16-bit integers: the width in
// bits (16), the height (8), then one integer a row, low byte first, so the low
// byte holds pixels 0-3 and the high byte pixels 4-7, the leftmost in bits 7-6.
struct Sprite {
  std::array<std::int16_t, 10> words{};

  int pixel(int column, int row) const {
    const auto word = static_cast<std::uint16_t>(words[static_cast<unsigned>(2 + row)]);
    const unsigned byte = column < 4 ? (word & 0xFFu) : (word >> 8);
    return static_cast<int>((byte >> (6 - 2 * (column & 3))) & 3u);
  }
};

// A copy of the whole play screen: the 100 even lines (8000 bytes), then the
// 100 odd lines, without the adapter's padding between the two banks.
struct SaveArea {
  std::array<std::uint8_t, 16000> bytes{};
};

}  // namespace quib
