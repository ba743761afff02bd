/*
 * Computes where the picture sits in the window and by what whole factors it is first enlarged.
 * The basic layout fits a 4:3 frame, and the second overload adapts it to the chosen scaling,
 * falling back to it when no whole-pixel block fits.
 */
#include "platform/sdl/frame_layout.h"

#include <algorithm>
#include <optional>

#include "platform/sdl/integer_layout.h"

namespace quib {

namespace {

// The largest whole factor that keeps the picture within the frame: the
// scaling after it only ever enlarges.
int wholeFactor(int frame, int picture, int largest) {
  // The inner max keeps clamp's upper bound from dropping below 1 when largest is smaller than the
  // picture.
  return std::clamp(frame / picture, 1, std::max(1, largest / picture));
}

}  // namespace

FrameLayout layoutFrame(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int largest) {
  FrameLayout layout;
  // The default layout has width 0, which the other overload takes as the sign of nothing to lay
  // out.
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return layout;
  if (windowWidth * 3 <= windowHeight * 4) {
    layout.width = windowWidth;
    layout.height = std::max(1, (windowWidth * 3 + 2) / 4);
  } else {
    // Height is the limit here. A 1366 x 768 window gives a 1024 x 768 frame at x 171, and a 320 x
    // 200 picture gets factors of 3 and 3.
    layout.height = windowHeight;
    layout.width = std::max(1, (windowHeight * 4 + 1) / 3);
  }
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  layout.scaleX = wholeFactor(layout.width, pictureWidth, largest);
  layout.scaleY = wholeFactor(layout.height, pictureHeight, largest);
  return layout;
}

FrameLayout layoutFrame(Scaling scaling, int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                        int largest) {
  FrameLayout layout = layoutFrame(windowWidth, windowHeight, pictureWidth, pictureHeight, largest);
  if (scaling == Scaling::Sharp || layout.width == 0) return layout;
  layout.scaleX = layout.scaleY = 1;
  layout.scaling = scaling;
  if (scaling == Scaling::Nearest) return layout;
  const std::optional<IntegerBlocks> blocks = integerBlocks(windowWidth, windowHeight, pictureWidth, pictureHeight);
  if (!blocks) {
    // Too small a window for whole pixels of the right shape: sharp instead.
    return layoutFrame(windowWidth, windowHeight, pictureWidth, pictureHeight, largest);
  }
  layout.width = pictureWidth * blocks->across;
  layout.height = pictureHeight * blocks->down;
  layout.x = (windowWidth - layout.width) / 2;
  layout.y = (windowHeight - layout.height) / 2;
  return layout;
}

}  // namespace quib
