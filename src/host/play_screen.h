#pragma once

#include <array>
#include <cstdint>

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

  // A byte written at an adapter address; anything outside the 16 KiB is dropped.
  void writeByte(int address, std::uint8_t value) {
    if (address < 0 || address >= kBytes) return;
    mem_[static_cast<unsigned>(address)] = value;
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
