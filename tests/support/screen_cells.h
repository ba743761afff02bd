#pragma once

// Reading what the play screen shows, cell by cell: a cell of row r, column c
// (both from 1) is the 8 x 8 pixels from (8 (c - 1), 8 (r - 1)), painted with
// a character's glyph in a foreground and a background colour.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "host/play_screen.h"

namespace quib::testing {

// Whether the pixel of column k (from the left) of glyph row g of the
// character is set in the font.
bool glyphBit(std::uint8_t code, int g, int k);

// Whether the cell at (row, column) shows character `code` in these colours,
// all 64 pixels of it; a failure names the first pixel that differs.
::testing::AssertionResult cellShows(const PlayScreen& screen, int row, int column, std::uint8_t code, int foreground,
                                     int background);

// Whether `text` stands in the cells from (row, column) on, in these colours.
::testing::AssertionResult showsText(const PlayScreen& screen, std::string_view text, int row, int column,
                                     int foreground, int background);
::testing::AssertionResult showsText(const Pc& pc, std::string_view text, int row, int column, int foreground,
                                     int background);

// The characters that `length` cells from (row, column) show in these
// colours; '?' for a cell that no character paints in them. Codes are tried
// from the blank on, so an empty cell reads as a blank.
std::string cellsText(const PlayScreen& screen, int row, int column, int length, int foreground, int background);
std::string playText(const Pc& pc, int row, int column, int length, int foreground, int background);

// Every pixel of the cells from (top, left) to (bottom, right) has `colour`.
bool cellsAre(const PlayScreen& screen, int top, int left, int bottom, int right, int colour);

inline std::string repeat(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

}  // namespace quib::testing
