#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quib {

// The 320 x 200 four-colour screen, stored as the colour adapter stores it:
// 2 bits a pixel, 80 bytes a line, the even lines from offset 0 and the odd
// lines from offset 8192. Text that runs past column 40 relies on this layout.
class PlayScreen {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kBytes = 16384;
  static constexpr int kBankOffset = 8192;
  static constexpr int kBytesPerLine = 80;

  using Memory = std::array<std::uint8_t, kBytes>;

  static constexpr int lineAddress(int y) { return (y & 1) * kBankOffset + (y >> 1) * kBytesPerLine; }

  // Colour 0-3 of pixel (x, y); 0 for a point off the screen.
  int pixel(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    const std::uint8_t b = mem_[static_cast<unsigned>(lineAddress(y) + (x >> 2))];
    return (b >> (6 - 2 * (x & 3))) & 3;
  }

  void setPixel(int x, int y, int colour);

  // Pixels (x to x + 7, y) from one 8-pixel unit, its leftmost pixel in the
  // top two bits. The eight pixels must lie on the screen (x 0-312). At an x
  // that is not a multiple of 4 they straddle three bytes, whose pixels
  // outside the eight keep their colours.
  void setEightPixels(int x, int y, std::uint16_t unit) {
    setEightPixelsAt(lineAddress(y) + (x >> 2), 2 * (x & 3), unit);
  }

  // The same from the byte at `address`, `shift` bits (0, 2, 4 or 6) into it.
  // The four bytes from there are changed as one word, the first byte
  // highest; the pixels outside the eight are written back as they were.
  void setEightPixelsAt(int address, int shift, std::uint16_t unit) {
    std::uint8_t* at = &mem_[static_cast<unsigned>(address)];
    const std::uint32_t place = 0xFFFF0000u >> shift;
    const std::uint32_t bits = (std::uint32_t{unit} << 16) >> shift;
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    word = firstByteHighest((firstByteHighest(word) & ~place) | bits);
    std::memcpy(at, &word, sizeof word);
  }

  // A byte written at an adapter address; anything outside the 16 KiB is dropped.
  void writeByte(int address, std::uint8_t value) {
    if (address < 0 || address >= kBytes) return;
    mem_[static_cast<unsigned>(address)] = value;
  }
  // An 8-pixel unit written at an adapter address, its first byte (the
  // leftmost pixels) there and its second after it, as writeByte writes each.
  void writeUnit(int address, std::uint16_t unit) {
    if (address < 0 || address >= kBytes - 1) {
      writeByte(address, static_cast<std::uint8_t>(unit >> 8));
      writeByte(address + 1, static_cast<std::uint8_t>(unit));
      return;
    }
    mem_[static_cast<unsigned>(address)] = static_cast<std::uint8_t>(unit >> 8);
    mem_[static_cast<unsigned>(address) + 1] = static_cast<std::uint8_t>(unit);
  }
  // Bytes written from an adapter address on, as writeByte writes each one.
  void writeBytes(int address, const std::uint8_t* bytes, int count) {
    const int from = std::max(address, 0);
    const int to = std::min(address + count, kBytes);
    if (from >= to) return;
    std::memcpy(&mem_[static_cast<unsigned>(from)], bytes + (from - address), static_cast<std::size_t>(to - from));
  }
  std::uint8_t byteAt(int address) const {
    if (address < 0 || address >= kBytes) return 0;
    return mem_[static_cast<unsigned>(address)];
  }

  void clear() { mem_.fill(0); }
  const Memory& memory() const { return mem_; }

 private:
  // Four bytes as a word of this machine turned to the first byte highest,
  // or back.
  static std::uint32_t firstByteHighest(std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(word);
    return word;
  }

  Memory mem_{};
};

// Eight pixels at the right edge of the last line still have a fourth byte
// after their three: the word setEightPixelsAt changes never leaves the memory.
static_assert(PlayScreen::lineAddress(PlayScreen::kHeight - 1) + (PlayScreen::kWidth - 8) / 4 + 4 <=
              PlayScreen::kBytes);

}  // namespace quib
