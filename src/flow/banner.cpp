#include "flow/banner.h"

#include <cstdint>
#include <string_view>

#include "host/glyphs.h"
#include "host/pc.h"

namespace quib {

void BANNER(Pc& pc, std::string_view text, std::string_view fill, std::int16_t row, std::int16_t column,
            std::int16_t attribute) {
  if (text.empty()) return;
  constexpr std::uint8_t kFullBlock = 219;
  const std::uint8_t fillCharacter = fill.empty() ? kFullBlock : static_cast<std::uint8_t>(fill[0]);
  const TextScreen::Cell cell{fillCharacter, static_cast<std::uint8_t>(attribute)};
  TextScreen& screen = pc.textMemory();
  // Each letter becomes a block of 8 x 8 cells, one cell for each pixel of
  // its glyph; the cells of unset pixels keep what they hold.
  for (int g = 0; g < 8; ++g) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t bits = glyphRow(static_cast<std::uint8_t>(text[i]) & 127, g);
      for (int k = 0; k < 8; ++k) {
        if ((bits & (0x80 >> k)) == 0) continue;
        screen.put(TextScreen::cellIndex(row + g, column + 8 * static_cast<int>(i) + k), cell);
      }
    }
  }
}

}  // namespace quib
