#pragma once

#include <string>

#include "host/glyphs.h"
#include "host/play_screen.h"

namespace quib::testing {

// Whether the cell at (row, column) of the play screen shows character
// `code` painted in the given colours, all 64 pixels of it.
inline bool cellShows(const PlayScreen& screen, int row, int column, int code, int foreground, int background) {
  for (int g = 0; g < 8; ++g) {
    const std::uint8_t bits = glyphRow(static_cast<std::uint8_t>(code), g);
    for (int k = 0; k < 8; ++k) {
      const int colour = (bits & (0x80 >> k)) != 0 ? foreground : background;
      if (screen.pixel(8 * (column - 1) + k, 8 * (row - 1) + g) != colour) return false;
    }
  }
  return true;
}

// The characters that `length` cells from (row, column) show in the given
// colours; '?' for a cell that no character paints in them. Codes are tried
// from the blank on, so an empty cell reads as a blank.
inline std::string cellsText(const PlayScreen& screen, int row, int column, int length, int foreground,
                             int background) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    char found = '?';
    for (int step = 0; step < 256 && found == '?'; ++step) {
      const int code = (step + 32) % 256;
      if (cellShows(screen, row, column + i, code, foreground, background)) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}

// Every pixel of the cells from (top, left) to (bottom, right) has `colour`.
inline bool cellsAre(const PlayScreen& screen, int top, int left, int bottom, int right, int colour) {
  for (int y = 8 * (top - 1); y < 8 * bottom; ++y) {
    for (int x = 8 * (left - 1); x < 8 * right; ++x) {
      if (screen.pixel(x, y) != colour) return false;
    }
  }
  return true;
}

inline std::string repeat(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

}  // namespace quib::testing
