// The wipe that clears the text screen, and the scrolls it is made of.
#include "widgets/split.h"

#include <algorithm>

#include "host/pc.h"

namespace quib {

namespace {

constexpr std::int16_t kBandWidth = 20;
constexpr std::int16_t kBands = TextScreen::kColumns / kBandWidth;

TextScreen::Cell blankIn(std::uint8_t attribute) { return TextScreen::Cell{' ', attribute}; }

void copyRow(TextScreen& screen, int from, int to, int left, int right) {
  for (int column = left; column <= right; ++column) {
    screen.put(TextScreen::cellIndex(to, column), screen.at(from, column));
  }
}

void blankRow(TextScreen& screen, int row, int left, int right, std::uint8_t attribute) {
  for (int column = left; column <= right; ++column) screen.put(TextScreen::cellIndex(row, column), blankIn(attribute));
}

// Rows a scroll moves: a count of the rectangle's height or more blanks it all.
int shiftOf(int top, int bottom, int lines) { return std::clamp(lines, 0, std::max(bottom - top + 1, 0)); }

}  // namespace

void SPLIT(Pc& pc) {
  const std::int16_t rows = TEXTROWS(pc);
  for (std::int16_t step = 0; step < rows; ++step) {
    for (std::int16_t band = 0; band < kBands; ++band) {
      const auto left = static_cast<std::int16_t>(band * kBandWidth + 1);
      const auto right = static_cast<std::int16_t>(left + kBandWidth - 1);
      if (band % 2 == 0) {
        SCROLLDOWN(pc, 1, left, rows, right, 1);
      } else {
        SCROLLUP(pc, 1, left, rows, right, 1);
      }
    }
  }
}

std::int16_t TEXTROWS(const Pc&) {
  // The page's bytes over the columns, over two bytes a cell. (The adapters
  // that give more than 25 this way count one row too many, so it is dropped
  // there; the 4 KiB page of 80 columns gives 25 exactly.)
  constexpr int rows = TextScreen::kCellsPerPage * 2 / TextScreen::kColumns / 2;
  static_assert(rows == TextScreen::kRows);
  return rows;
}

// Both scrolls take the colours of their new blank rows from the cell at the
// rectangle's top-left corner as it is just before the scroll.
void SCROLLDOWN(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::int16_t lines) {
  pc.SETCURSOR(top, left);
  TextScreen& screen = pc.textMemory();
  const std::uint8_t attribute = screen.at(top, left).attribute;
  const int shift = shiftOf(top, bottom, lines);
  for (int row = bottom; row >= top + shift; --row) copyRow(screen, row - shift, row, left, right);
  for (int row = top; row < top + shift; ++row) blankRow(screen, row, left, right, attribute);
}

void SCROLLUP(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t lines) {
  pc.SETCURSOR(top, left);
  TextScreen& screen = pc.textMemory();
  const std::uint8_t attribute = screen.at(top, left).attribute;
  const int shift = shiftOf(top, bottom, lines);
  for (int row = top; row <= bottom - shift; ++row) copyRow(screen, row + shift, row, left, right);
  for (int row = bottom - shift + 1; row <= bottom; ++row) blankRow(screen, row, left, right, attribute);
}

}  // namespace quib
