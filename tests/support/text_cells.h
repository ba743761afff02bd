#pragma once

#include <string>

#include "host/text_screen.h"

namespace quib::testing {

// The characters of `length` consecutive cells of the text screen from (row, column).
inline std::string textAt(const TextScreen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(screen.at(TextScreen::cellIndex(row, column) + i).character);
  return text;
}

// Whether every cell of the rectangle has `attribute`.
inline bool attributesAre(const TextScreen& screen, int top, int left, int bottom, int right, int attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (screen.at(row, column).attribute != attribute) return false;
    }
  }
  return true;
}

}  // namespace quib::testing
