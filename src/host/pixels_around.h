#pragma once

#include "host/play_screen.h"

namespace quib {

// The colours of the play screen at small offsets from one point, as
// PlayScreen::pixel reads them (0 off the screen), for the probes the ball
// and the pusher make around themselves every frame. When the whole area
// the offsets may reach lies on the screen, as it nearly always does, a
// pixel is read without checks of its own: the two line addresses of the
// point are worked out once, and a line two lower is 80 bytes on in the
// same bank.
class PixelsAround {
 public:
  // The offsets to be read lie from `nearest` to `farthest` on both axes.
  PixelsAround(const PlayScreen& screen, int x, int y, int nearest, int farthest)
      : screen_(screen),
        x_(x),
        y_(y),
        nearest_(nearest),
        farthest_(farthest),
        onScreen_(x + nearest >= 0 && y + nearest >= 0 && x + farthest < PlayScreen::kWidth &&
                  y + farthest < PlayScreen::kHeight),
        lines_{PlayScreen::lineAddress(y), PlayScreen::lineAddress(y + 1)} {}

  int at(int dx, int dy) const {
    if (!onScreen_ || dx < nearest_ || dy < nearest_ || dx > farthest_ || dy > farthest_) {
      return screen_.pixel(x_ + dx, y_ + dy);
    }
    // dy >> 1 rounds down, so a line above the point is found as well.
    const int line = lines_[dy & 1] + (dy >> 1) * PlayScreen::kBytesPerLine;
    const int x = x_ + dx;
    const std::uint8_t b = screen_.memory()[static_cast<unsigned>(line + (x >> 2))];
    return (b >> (6 - 2 * (x & 3))) & 3;
  }

 private:
  const PlayScreen& screen_;
  int x_, y_;
  int nearest_, farthest_;
  bool onScreen_;
  int lines_[2];
};

}  // namespace quib
