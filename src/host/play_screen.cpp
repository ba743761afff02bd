/*
 * Writes one pixel of the play screen, keeping the other three in its byte; points off the screen
 * are ignored.
 */
#include "host/play_screen.h"

namespace quib {

void PlayScreen::setPixel(int x, int y, int colour) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  auto& b = mem_[static_cast<unsigned>(lineAddress(y) + (x >> 2))];
  const int shift = 6 - 2 * (x & 3);
  b = static_cast<std::uint8_t>((b & ~(3 << shift)) | ((colour & 3) << shift));
}

}  // namespace quib
