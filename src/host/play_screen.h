#pragma once

#include <algorithm>
#include <array>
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
    std::uint8_t* at = &mem_[static_cast<unsigned>(lineAddress(y) + (x >> 2))];
    const int shift = 2 * (x & 3);
    if (shift == 0) {
      at[0] = static_cast<std::uint8_t>(unit >> 8);
      at[1] = static_cast<std::uint8_t>(unit);
      return;
    }
    // The unit placed in a window of three bytes, the first byte highest.
    const std::uint32_t bits = std::uint32_t{unit} << (8 - shift);
    const std::uint32_t keep = ~(0xFFFFu << (8 - shift));
    at[0] = static_cast<std::uint8_t>((at[0] & (keep >> 16)) | (bits >> 16));
    at[1] = static_cast<std::uint8_t>(bits >> 8);
    at[2] = static_cast<std::uint8_t>((at[2] & keep) | bits);
  }

  // A byte written at an adapter address; anything outside the 16 KiB is dropped.
  void writeByte(int address, std::uint8_t value) {
    if (address < 0 || address >= kBytes) return;
    mem_[static_cast<unsigned>(address)] = value;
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
  Memory mem_{};
};

}  // namespace quib
