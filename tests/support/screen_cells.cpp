/*
 * Checks and reads play-screen cells by comparing their pixels with the font's glyphs. One search
 * for the first wrong pixel serves both uses: the assertions put its description into their
 * failure message, while the readers try one character code after another until the description
 * comes back empty. The overloads that take a Pc pass its play memory on to those that take a
 * screen. Nothing is kept between calls.
 */
#include "support/screen_cells.h"

#include "host/glyphs.h"

namespace quib::testing {

namespace {

// The first pixel of the cell that does not show the character, as "(x, y)
// is C, wanted W"; empty when the cell shows it.
std::string cellDifference(const PlayScreen& screen, int row, int column, std::uint8_t code, int foreground,
                           int background) {
  for (int g = 0; g < 8; ++g) {
    for (int k = 0; k < 8; ++k) {
      // Cells count from 1 and pixels from 0: row 2, column 3 covers x 16 to 23 and y 8 to 15.
      const int x = 8 * (column - 1) + k;
      const int y = 8 * (row - 1) + g;
      const int wanted = glyphBit(code, g, k) ? foreground : background;
      const int got = screen.pixel(x, y);
      if (got != wanted) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got) + ", wanted " +
               std::to_string(wanted);
      }
    }
  }
  return {};
}

}  // namespace

// The highest bit of a glyph row is its leftmost pixel: k = 0 tests 0x80 and k = 7 tests 0x01.
bool glyphBit(std::uint8_t code, int g, int k) { return (glyphRow(code, g) & (0x80 >> k)) != 0; }

::testing::AssertionResult cellShows(const PlayScreen& screen, int row, int column, std::uint8_t code, int foreground,
                                     int background) {
  const std::string difference = cellDifference(screen, row, column, code, foreground, background);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cell (" << row << ", " << column << ") character " << int{code} << ": pixel "
                                       << difference;
}

::testing::AssertionResult showsText(const PlayScreen& screen, std::string_view text, int row, int column,
                                     int foreground, int background) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps codes above 127 from turning negative where char is signed. The column only
    // grows, so text does not wrap to the next row.
    const std::string difference = cellDifference(screen, row, column + static_cast<int>(i),
                                                  static_cast<std::uint8_t>(text[i]), foreground, background);
    if (!difference.empty()) {
      return ::testing::AssertionFailure() << "\"" << text << "\" at row " << row << ", column " << column
                                           << ": character " << i << " has pixel " << difference;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsText(const Pc& pc, std::string_view text, int row, int column, int foreground,
                                     int background) {
  return showsText(pc.playMemory(), text, row, column, foreground, background);
}

std::string cellsText(const PlayScreen& screen, int row, int column, int length, int foreground, int background) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    char found = '?';
    // Codes run from 32 to 255, then 0 to 31, and the first match wins where glyphs look alike. A
    // question mark on the screen gives the same result as no match.
    for (int step = 0; step < 256 && found == '?'; ++step) {
      const auto code = static_cast<std::uint8_t>((step + 32) % 256);
      if (cellDifference(screen, row, column + i, code, foreground, background).empty()) {
        found = static_cast<char>(code);
      }
    }
    text += found;
  }
  return text;
}

std::string playText(const Pc& pc, int row, int column, int length, int foreground, int background) {
  return cellsText(pc.playMemory(), row, column, length, foreground, background);
}

bool cellsAre(const PlayScreen& screen, int top, int left, int bottom, int right, int colour) {
  // Bottom and right are included: rows 1 to 2 cover y 0 to 15. A rectangle with bottom above top
  // has no pixels and passes.
  for (int y = 8 * (top - 1); y < 8 * bottom; ++y) {
    for (int x = 8 * (left - 1); x < 8 * right; ++x) {
      if (screen.pixel(x, y) != colour) return false;
    }
  }
  return true;
}

}  // namespace quib::testing
