#pragma once

#include <cstdint>
#include <vector>

#include "app/window_scaling.h"
#include "host/screen_picture.h"
#include "platform/sdl/frame_layout.h"

namespace quib {

// A window's own pixels: 32 bits each, every colour channel 8 bits wide at
// its shift, and `opaque` (the alpha bits, if any) set in every pixel.
struct WindowPixels {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels from the start of one row to the next
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  std::uint32_t opaque = 0;
};

struct PaintedRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PaintedRect&, const PaintedRect&) = default;
};

// Paints the PC's picture into a window with the processor, for machines
// without a graphics card, where a renderer would draw every pixel of the
// window again for each picture. The picture is scaled into its frame as the
// renderer scales it (sharp: whole-number factors with the nearest pixel, then
// linear down to the frame; nearest; integer), the bars around it black.
// After the first paint only the window pixels that show a changed part of
// the picture are painted again: a frame of play changes a few rows around
// the ball and the pusher.
class WindowPainter {
 public:
  // Paints the picture and returns the parts of the window to show again:
  // those that changed, or with `whole` (the window was uncovered) all of it,
  // whose pixels still hold the last picture. A change of window, frame,
  // scaling or picture size paints everything afresh.
  std::vector<PaintedRect> paint(const Picture& picture, const FrameLayout& frame, Scaling scaling,
                                 const WindowPixels& window, bool whole);

  // One window pixel's two nearest picture pixels along an axis and the
  // weight (0-256) of the second.
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
    friend bool operator==(const Tap&, const Tap&) = default;
  };
  // The taps of a frame `frameSize` pixels long showing `pictureSize`
  // picture pixels: the nearest pixel, or, when smooth, the picture scaled up
  // by `factor` with the nearest pixel and then linearly to the frame.
  static std::vector<Tap> taps(int frameSize, int pictureSize, int factor, bool smooth);

 private:
  struct Setting {
    FrameLayout frame;
    Scaling scaling = Scaling::Sharp;
    int pictureWidth = 0, pictureHeight = 0;
    WindowPixels window;
  };
  bool sameSetting(const Setting& other) const;
  void paintBlock(const Picture& picture, const WindowPixels& window, int top, int bottom, int left, int right) const;
  std::uint32_t windowPixel(const Picture& picture, const WindowPixels& window, const Tap& column,
                            const Tap& row) const;

  // Window columns [from, to) that share one tap, and so one colour in a row.
  struct Run {
    int from = 0, to = 0;
    Tap tap;
  };

  Setting setting_;
  bool painted_ = false;
  std::vector<Tap> columns_, rows_;
  std::vector<Run> runs_;
  std::vector<std::uint8_t> shown_;  // the picture last painted
};

}  // namespace quib
