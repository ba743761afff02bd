/*
 * Turns a Pc's current screen into an RGB picture or into text, and only reads the machine. Both
 * functions branch on the screen mode and return early for the play screen. The picture resolves
 * colours through the palettes and characters through the glyphs, while the text form keeps the
 * raw colour numbers, character codes and attributes.
 */
#include "host/screen_picture.h"

#include "host/glyphs.h"
#include "host/palette.h"
#include "host/pc.h"

namespace quib {

Picture renderScreen(const Pc& pc) {
  Picture picture;
  if (pc.mode() == ScreenMode::Play) {
    picture.width = PlayScreen::kWidth;
    picture.height = PlayScreen::kHeight;
    const auto& colours = kPlayPalettes[static_cast<unsigned>(pc.palette() & 1)];
    // Colour 0 is the background, one of sixteen; colours 1 to 3 come from the palette that the
    // low bit picks.
    const std::array<Rgb, 4> shades{kRgbi[static_cast<unsigned>(pc.playBackground() & 15)],
                                    kRgbi[static_cast<unsigned>(colours[0])], kRgbi[static_cast<unsigned>(colours[1])],
                                    kRgbi[static_cast<unsigned>(colours[2])]};
    // A window draws this picture up to sixty times a second: it is read a
    // byte (four pixels) at a time, straight from the adapter's memory.
    picture.rgb.resize(static_cast<std::size_t>(picture.width * picture.height * 3));
    std::uint8_t* out = picture.rgb.data();
    const auto& memory = pc.playMemory().memory();
    for (int y = 0; y < picture.height; ++y) {
      const int line = PlayScreen::lineAddress(y);
      for (int at = line; at < line + PlayScreen::kBytesPerLine; ++at) {
        const unsigned byte = memory[static_cast<unsigned>(at)];
        // The leftmost pixel lies in the top two bits: a byte of 0x1B gives colours 0, 1, 2 and 3.
        for (int shift = 6; shift >= 0; shift -= 2) {
          const Rgb& c = shades[(byte >> shift) & 3u];
          *out++ = c.r;
          *out++ = c.g;
          *out++ = c.b;
        }
      }
    }
    return picture;
  }
  picture.width = TextScreen::kColumns * 8;
  picture.height = TextScreen::kRows * 8;
  picture.rgb.resize(static_cast<std::size_t>(picture.width * picture.height * 3));
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const auto cell = pc.textMemory().at(row, column);
      const Rgb fg = kRgbi[cell.attribute & 15u];
      // Three bits choose the background, so the blink bit has no effect here: attribute 0x9E
      // draws colour 14 on colour 1.
      const Rgb bg = kRgbi[(cell.attribute >> 4) & 7u];
      for (int g = 0; g < 8; ++g) {
        const std::uint8_t bits = glyphRow(cell.character, g);
        for (int k = 0; k < 8; ++k) {
          const Rgb c = (bits & (0x80 >> k)) != 0 ? fg : bg;
          // Rows and columns count from 1, pixels from 0: row 2, column 3, g 1 and k 4 make pixel
          // (20, 9), whose triple begins at (9 * 640 + 20) * 3 = 17340.
          const auto at = static_cast<std::size_t>(((8 * (row - 1) + g) * picture.width + 8 * (column - 1) + k) * 3);
          picture.rgb[at] = c.r;
          picture.rgb[at + 1] = c.g;
          picture.rgb[at + 2] = c.b;
        }
      }
    }
  }
  return picture;
}

std::string dumpScreen(const Pc& pc) {
  std::string out;
  if (pc.mode() == ScreenMode::Play) {
    // Room for the 13 characters of the heading and 200 lines of 321, 64213 in all.
    out.reserve(64 * 1024 + 32);
    out += "play 320 200\n";
    for (int y = 0; y < PlayScreen::kHeight; ++y) {
      for (int x = 0; x < PlayScreen::kWidth; ++x) out += static_cast<char>('0' + pc.playMemory().pixel(x, y));
      out += '\n';
    }
    return out;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "text 80 25\n";
  for (const bool attributes : {false, true}) {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int column = 1; column <= TextScreen::kColumns; ++column) {
        const auto cell = pc.textMemory().at(row, column);
        const std::uint8_t v = attributes ? cell.attribute : cell.character;
        out += kHex[v >> 4];
        out += kHex[v & 15];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace quib
