#pragma once

#include "app/window_scaling.h"

namespace quib {

// Where the PC's screen goes in a window: a 4:3 frame as large as fits,
// centred with black bars (the PC's pixels are taller than wide), and the
// whole-number factors of the sharp first scaling, the largest that keep the
// picture within the frame; a smooth scaling then enlarges it to the frame by
// less than two, so that an edge between two pixels is blended over at most
// one pixel of the window.
struct FrameLayout {
  int x = 0, y = 0, width = 0, height = 0;  // the frame, in window pixels
  int scaleX = 1, scaleY = 1;               // the sharp scaling of the picture
  Scaling scaling = Scaling::Sharp;         // how the frame is filled
};

// `largest` bounds the sharply scaled picture on each side (the renderer's
// largest texture).
FrameLayout layoutFrame(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int largest);

// The frame for each way of scaling. Sharp is the layout above. Nearest fills
// the same 4:3 frame with factors of 1: the picture goes there in one step.
// Integer makes every pixel a block of whole window pixels whose picture is
// within 5 % of 4:3 (see integer_layout.h), centred; a window too small for
// any such block is filled sharply instead.
FrameLayout layoutFrame(Scaling scaling, int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        int largest);

}  // namespace quib
