#pragma once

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

}  // namespace quib
