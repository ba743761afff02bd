// The text-screen primitives of the framed windows: the attribute byte, text
// written with an attribute, and attributes laid over a rectangle.
#include "host/pc.h"
#include "widgets/windows.h"

namespace quib {

namespace {

// A page of the 80-column text mode is 4000 bytes rounded up to 4 KiB.
constexpr int kCellsPerPage = TextScreen::kCellsPerPage;

}  // namespace

std::int16_t MAKEATTR(std::int16_t foreground, std::int16_t background) {
  // A background of 8-15 lands in bit 7 and blinks, as a foreground of 16-31 does.
  return static_cast<std::int16_t>((background & 15) * 16 | (foreground & 16) * 8 | (foreground & 15));
}

void TPRINTATTR(Pc& pc, std::string_view text, std::int16_t row, std::int16_t column, std::int16_t attribute,
                std::int16_t page, std::int16_t snow) {
  TextScreen& screen = pc.textMemory();
  const auto colours = static_cast<std::uint8_t>(attribute);
  // Consecutive cells: a text that runs past column 80 goes on in the next row.
  const int start = TextScreen::cellIndex(row, column) + page * kCellsPerPage;
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.put(start + static_cast<int>(i), TextScreen::Cell{static_cast<std::uint8_t>(text[i]), colours});
  }
  pc.paceSnow(static_cast<std::int64_t>(text.size()), snow);
}

void FILLATTR(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attribute, std::int16_t page, std::int16_t snow) {
  TextScreen& screen = pc.textMemory();
  const auto colours = static_cast<std::uint8_t>(attribute);
  std::int64_t written = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      screen.putAttribute(TextScreen::cellIndex(row, column) + page * kCellsPerPage, colours);
      ++written;
    }
  }
  pc.paceSnow(written, snow);
}

}  // namespace quib
