#pragma once

#include "host/screen_picture.h"

namespace quib {

// The program's icon, drawn from the game's own sprite images: the pusher,
// the ball and the hole on a diagonal inside a maze wall, in the play
// screen's colours. The drawing is 32 x 32; `size` is a whole multiple of
// that, every pixel of the drawing a square block.
constexpr int kIconDrawingSide = 32;
Picture drawGameIcon(int size);

}  // namespace quib
