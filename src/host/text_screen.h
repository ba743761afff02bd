#pragma once

#include <array>
#include <cstdint>

namespace quib {

// The 80 x 25 colour text screen: cells of character and attribute bytes
// (attribute bits 0-3 foreground, 4-6 background, 7 blink). The memory holds
// the adapter's 16 KiB so that every display page has a place; page 0 is shown.
class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = 8192;
  static constexpr int kCellsPerPage = 2048;

  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
  };

  static constexpr int cellIndex(int row, int column) { return (row - 1) * kColumns + (column - 1); }

  // Cells outside the memory read as a blank and ignore writes.
  Cell at(int index) const {
    if (index < 0 || index >= kCells) return Cell{};
    return cells_[static_cast<unsigned>(index)];
  }
  Cell at(int row, int column) const { return at(cellIndex(row, column)); }
  void put(int index, Cell cell) {
    if (index < 0 || index >= kCells) return;
    cells_[static_cast<unsigned>(index)] = cell;
  }
  void putCharacter(int index, std::uint8_t character) {
    if (index < 0 || index >= kCells) return;
    cells_[static_cast<unsigned>(index)].character = character;
  }
  void putAttribute(int index, std::uint8_t attribute) {
    if (index < 0 || index >= kCells) return;
    cells_[static_cast<unsigned>(index)].attribute = attribute;
  }
  void fill(Cell cell) { cells_.fill(cell); }

 private:
  std::array<Cell, kCells> cells_{};
};

}  // namespace quib
