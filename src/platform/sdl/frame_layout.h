#pragma once

#include "app/window_scaling.h"

namespace quib {

// Where the PC's screen goes in a window: a 4:3 frame as large as fits,
// centred with black bars (the PC's pixels are taller than wide), and the
// whole-number factors of the sharp first scaling, which make the picture at
// least as large as the frame; a smooth scaling then brings it down to the
// frame, so that no pixel is blurred over more than one pixel of the window.
struct FrameLayout {
  int x = 0, y = 0, width = 0, height = 0;  // the frame, in window pixels
  int scaleX = 1, scaleY = 1;               // the sharp scaling of the picture
};

// `largest` bounds the sharply scaled picture on each side (the renderer's
// largest texture).
FrameLayout layoutFrame(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int largest);

// The frame for each way of scaling. Sharp is the layout above. Nearest fills
// the same 4:3 frame with factors of 1: the picture goes there in one step.
// Integer makes every pixel a block of scaleX x scaleY window pixels, as wide
// as fits and the whole number of rows nearest the 4:3 shape (for the play
// screen 1.2 times the width), centred; when not even one block of the
// picture's width fits, it falls back to nearest.
FrameLayout layoutFrame(Scaling scaling, int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        int largest);

}  // namespace quib
