#pragma once

#include <string>

#include "host/glyphs.h"
#include "host/pc.h"

namespace quib::testing {

// The characters that `length` cells of the play screen show from (row,
// column) when read in the given colours; '?' for a cell that no character
// paints in those colours.
inline std::string playText(const Pc& pc, int row, int column, int length, int foreground, int background) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int left = 8 * (column - 1 + i);
    const int top = 8 * (row - 1);
    char found = '?';
    // Codes from the blank on, so an empty cell reads as a blank, not as code 0.
    for (int step = 0; step < 256 && found == '?'; ++step) {
      const int code = (step + 32) % 256;
      bool same = true;
      for (int g = 0; g < 8 && same; ++g) {
        const std::uint8_t bits = glyphRow(static_cast<std::uint8_t>(code), g);
        for (int k = 0; k < 8 && same; ++k) {
          const int colour = (bits & (0x80 >> k)) != 0 ? foreground : background;
          same = pc.playMemory().pixel(left + k, top + g) == colour;
        }
      }
      if (same) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}

}  // namespace quib::testing
