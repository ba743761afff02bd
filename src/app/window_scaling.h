#pragma once

namespace quib {

// How a window fits the PC's picture into itself. The PC's pixels are taller
// than wide: its whole screen fills a 4:3 frame.
enum class Scaling {
  Sharp,    // whole-number scaling up, then smooth scaling down to fill the 4:3 frame
  Integer,  // every pixel a block of whole window pixels, the largest that fits, letter-boxed
  Nearest,  // the nearest pixel, straight to the 4:3 frame
};

}  // namespace quib
