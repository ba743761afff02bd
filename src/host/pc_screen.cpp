// The screens of the emulated PC: text output on both, pixels, sprites and
// the screen save.
#include <algorithm>
#include <array>
#include <cstring>

#include "host/glyphs.h"
#include "host/pc.h"

namespace quib {

namespace {

constexpr int kEvenBankBytes = 8000;
constexpr int kRestoreChunk = 1000;  // bytes copied between two retrace waits
static_assert(kEvenBankBytes % kRestoreChunk == 0);

std::uint8_t textAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | ((foreground & 16) << 3) | (foreground & 15));
}

// Each bit of a glyph row byte widened to the two bits of its pixel: bit 7,
// the leftmost pixel, becomes bits 15-14.
constexpr std::array<std::uint16_t, 256> kWideBits = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned k = 0; k < 8; ++k) {
      if ((bits & (1u << k)) != 0) table[bits] = static_cast<std::uint16_t>(table[bits] | (3u << (2 * k)));
    }
  }
  return table;
}();

// A colour 0-3 in all eight pixels of a unit.
constexpr std::uint16_t everyPixel(int colour) { return static_cast<std::uint16_t>(colour * 0x5555); }

// One glyph row in 2-bit pixels: the two bytes an 8-pixel unit of the play
// screen holds, leftmost pixel in the high bits of the first. The colours
// come as everyPixel patterns.
std::uint16_t expandRow(std::uint8_t bits, std::uint16_t foreground, std::uint16_t background) {
  const std::uint16_t set = kWideBits[bits];
  return static_cast<std::uint16_t>((set & foreground) | (~set & background));
}

// Row j of a sprite as an 8-pixel unit: its low byte holds pixels 0-3.
std::uint16_t spriteRow(const Sprite& image, int j) {
  const auto word = static_cast<std::uint16_t>(image.words[static_cast<unsigned>(2 + j)]);
  return static_cast<std::uint16_t>((word << 8) | (word >> 8));
}

// The game keeps its sprites on the screen; one that is not loses what
// falls off it. Out of the way of the sprites that are.
[[gnu::noinline]] void putSpriteClipped(PlayScreen& screen, int x, int y, const Sprite& image) {
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) screen.setPixel(x + i, y + j, image.pixel(i, j));
  }
}

}  // namespace

void Pc::PLAYSCREEN() {
  m_.mode = ScreenMode::Play;
  m_.play.clear();
  m_.cursorRow = m_.cursorColumn = 1;
}

void Pc::TEXTSCREEN(std::int16_t /*columns*/) {
  // Setting the mode clears the screen, as the BIOS does.
  m_.mode = ScreenMode::Text;
  m_.text.fill(TextScreen::Cell{' ', 7});
  m_.cursorRow = m_.cursorColumn = 1;
}

void Pc::SETCOLORS(std::int16_t first, std::int16_t second) {
  if (m_.mode == ScreenMode::Play) {
    m_.playBackground = first & 15;
    m_.palette = second & 1;
  } else {
    m_.textForeground = first;
    m_.textBackground = second;
  }
}

void Pc::CLEARSCREEN() {
  if (m_.mode == ScreenMode::Play) {
    m_.play.clear();
  } else {
    m_.text.fill(TextScreen::Cell{' ', textAttribute(m_.textForeground, m_.textBackground)});
  }
  m_.cursorRow = m_.cursorColumn = 1;
}

void Pc::printCells(std::string_view text, int row, int column, int foreground, int background, int snow) {
  if (text.empty()) return;
  const std::uint16_t foregroundPixels = everyPixel(foreground & 3);
  const std::uint16_t backgroundPixels = everyPixel(background & 3);
  // Painted one glyph row at a time across the whole text. A character past
  // column 40 lands at the start of the next line of the same bank: two pixel
  // lines lower, at the left edge.
  for (int g = 0; g < 8; ++g) {
    const int line = PlayScreen::lineAddress(8 * (row - 1) + g);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint16_t unit =
          expandRow(glyphRow(static_cast<std::uint8_t>(text[i]), g), foregroundPixels, backgroundPixels);
      m_.play.writeUnit(line + 2 * (column - 1 + static_cast<int>(i)), unit);
    }
  }
  paceSnow(8 * static_cast<std::int64_t>(text.size()), static_cast<std::int16_t>(snow));
}

void Pc::GPRINT(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t foreground,
                std::int16_t background, std::int16_t snow) {
  printCells(text, row, column, foreground, background, snow);
}

void Pc::GPRINTFG(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t colour,
                  std::int16_t snow) {
  printCells(text, row, column, colour, 0, snow);
}

void Pc::TPRINT(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t page, std::int16_t snow) {
  const int start = TextScreen::cellIndex(row, column) + page * TextScreen::kCellsPerPage;
  for (std::size_t i = 0; i < text.size(); ++i) {
    m_.text.putCharacter(start + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
  }
  paceSnow(static_cast<std::int64_t>(text.size()), snow);
}

void Pc::SETCURSOR(std::int16_t row, std::int16_t column) {
  m_.cursorRow = row;
  m_.cursorColumn = column;
}

void Pc::CURSORPUT(std::string_view text) {
  const int columns = m_.mode == ScreenMode::Play ? 40 : TextScreen::kColumns;
  for (const char c : text) {
    if (m_.cursorColumn > columns) {
      m_.cursorColumn = 1;
      ++m_.cursorRow;
    }
    if (m_.mode == ScreenMode::Play) {
      printCells(std::string_view(&c, 1), m_.cursorRow, m_.cursorColumn, 3, 0, -1);
    } else {
      m_.text.put(TextScreen::cellIndex(m_.cursorRow, m_.cursorColumn),
                  TextScreen::Cell{static_cast<std::uint8_t>(c), textAttribute(m_.textForeground, m_.textBackground)});
    }
    ++m_.cursorColumn;
  }
}

void Pc::CURSORPRINT(std::string_view text) {
  CURSORPUT(text);
  m_.cursorColumn = 1;
  ++m_.cursorRow;
}

void Pc::PUTSPRITE(std::int16_t x, std::int16_t y, const Sprite& image) {
  if (x >= 0 && y >= 0 && x <= PlayScreen::kWidth - 8 && y <= PlayScreen::kHeight - 8) {
    // The rows take turns between the two banks, a line of a bank lower
    // each time they come back to it.
    const int shift = 2 * (x & 3);
    const int first = PlayScreen::lineAddress(y) + (x >> 2);
    const int second = PlayScreen::lineAddress(y + 1) + (x >> 2);
#pragma GCC unroll 4
    for (int j = 0; j < 8; j += 2) {
      const int down = j / 2 * PlayScreen::kBytesPerLine;
      m_.play.setEightPixelsAt(first + down, shift, spriteRow(image, j));
      m_.play.setEightPixelsAt(second + down, shift, spriteRow(image, j + 1));
    }
    return;
  }
  putSpriteClipped(m_.play, x, y, image);
}

void Pc::SAVESCREEN(SaveArea& area, std::int16_t snow) {
  const auto& memory = m_.play.memory();
  std::memcpy(area.bytes.data(), memory.data(), kEvenBankBytes);
  std::memcpy(area.bytes.data() + kEvenBankBytes, memory.data() + PlayScreen::kBankOffset, kEvenBankBytes);
  paceSnow(static_cast<std::int64_t>(area.bytes.size() / 2), snow);
}

void Pc::RESTORESCREEN(const SaveArea& area, std::int16_t snow) {
  // With snow suppression on the copy takes half a second, and a window shows
  // it coming back bank by bank, as the old adapter did.
  for (int from = 0; from < static_cast<int>(area.bytes.size()); from += kRestoreChunk) {
    const int to = std::min(from + kRestoreChunk, static_cast<int>(area.bytes.size()));
    // A chunk lies wholly in one bank: the even bank's size is a whole number of chunks.
    const int address = from < kEvenBankBytes ? from : PlayScreen::kBankOffset + (from - kEvenBankBytes);
    m_.play.writeBytes(address, area.bytes.data() + from, to - from);
    paceSnow((to - from) / 2, snow);
  }
}

}  // namespace quib
