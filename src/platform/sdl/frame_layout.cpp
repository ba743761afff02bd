#include "platform/sdl/frame_layout.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

int wholeFactor(int frame, int picture, int largest) {
  const int wanted = (frame + picture - 1) / picture;
  return std::clamp(wanted, 1, std::max(1, largest / picture));
}

}  // namespace

FrameLayout layoutFrame(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, int largest) {
  FrameLayout layout;
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return layout;
  if (windowWidth * 3 <= windowHeight * 4) {
    layout.width = windowWidth;
    layout.height = std::max(1, (windowWidth * 3 + 2) / 4);
  } else {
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
  if (scaling == Scaling::Nearest) return layout;
  // Rows per column of a block: the picture fills a 4:3 frame.
  const double shape = 3.0 * pictureWidth / (4.0 * pictureHeight);
  for (int across = windowWidth / pictureWidth; across >= 1; --across) {
    const int down = std::max(1, static_cast<int>(std::lround(across * shape)));
    if (pictureHeight * down > windowHeight) continue;
    layout.width = pictureWidth * across;
    layout.height = pictureHeight * down;
    layout.x = (windowWidth - layout.width) / 2;
    layout.y = (windowHeight - layout.height) / 2;
    return layout;
  }
  return layout;
}

}  // namespace quib
