/*
 * Paints a picture into a window's 32-bit pixels, redoing only what changed since the last call.
 * When the setting differs, paint() has taps() work out which picture pixels each frame column and
 * row shows, gathers equal columns into runs, blackens the window and paints the whole frame.
 * Otherwise it compares the picture with the copy kept in shown_, and reach() turns changed
 * picture rows and columns into window ranges for paintBlock(). This relies on the window's pixels
 * keeping their contents between calls.
 */
#include "platform/sdl/window_painter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quib {

namespace {

// The 128 rounds to nearest: blend(0, 255, 128) is (32640 + 128) >> 8 = 128. Weight 0 gives
// exactly a and 256 exactly b, so with weights in that range no clamping is needed.
int blend(int a, int b, int weight) { return (a * (256 - weight) + b * weight + 128) >> 8; }

// The window pixels [begin, end) whose taps reach picture pixels lo to hi.
// Taps never go back along an axis, so those pixels lie together.
std::pair<int, int> reach(const std::vector<WindowPainter::Tap>& taps, int lo, int hi) {
  // Looking at the two ends is enough, since a tap's second pixel is its first or the one after
  // it; no tap can span the range without touching it.
  const auto touches = [&](const WindowPainter::Tap& t) {
    return (t.first >= lo && t.first <= hi) || (t.second >= lo && t.second <= hi);
  };
  const auto first = std::find_if(taps.begin(), taps.end(), touches);
  // When the picture is shrunk, some picture pixels may be shown by no window pixel; the empty
  // range says so.
  if (first == taps.end()) return {0, 0};
  const auto last = std::find_if(taps.rbegin(), taps.rend(), touches);
  // The distance from the last match to rend() is already one past its index: with five taps and
  // the last match at index 3 it is 4.
  return {static_cast<int>(first - taps.begin()), static_cast<int>(taps.rend() - last)};
}

}  // namespace

// Works in whole numbers, 64 bits wide so that the products don't overflow. A frame size of zero
// or less gives no taps; an empty picture gives taps that all stay at zero, which must not be used
// to read pixels.
std::vector<WindowPainter::Tap> WindowPainter::taps(int frameSize, int pictureSize, int factor, bool smooth) {
  std::vector<Tap> out(static_cast<std::size_t>(std::max(frameSize, 0)));
  if (pictureSize <= 0) return out;
  for (int i = 0; i < frameSize; ++i) {
    Tap& t = out[static_cast<std::size_t>(i)];
    // For a picture of 320 in a frame of 640, window pixel 3 takes 7 * 320 / 1280 = 1.
    if (!smooth) {
      // The picture pixel under the centre of the window pixel.
      t.first = t.second = std::min(pictureSize - 1, static_cast<int>((2LL * i + 1) * pictureSize / (2LL * frameSize)));
      continue;
    }
    // With frameSize 5, pictureSize 2 and factor 2, scaled is 4. Window pixel 2 covers 8 to 12 and
    // the edge lies at 10, so it blends picture pixels 0 and 1 with weight 128.
    const long long scaled = static_cast<long long>(pictureSize) * factor;
    if (scaled <= frameSize) {
      // Enlarging the picture scaled up `factor` times: a window pixel takes
      // the colour of the scaled pixel it lies in, and one that straddles
      // the edge between two takes each in proportion to what it covers of
      // it. Each scaled pixel is at least a window pixel wide, so an edge is
      // blended over one window pixel at most.
      const long long from = static_cast<long long>(i) * scaled;  // in units of 1 / frameSize
      const long long to = from + scaled;
      const long long lower = from / frameSize;
      const long long edge = (lower + 1) * frameSize;
      t.first = t.second = static_cast<int>(lower / factor);
      if (edge < to && lower + 1 < scaled) {
        t.second = static_cast<int>((lower + 1) / factor);
        t.weight = static_cast<int>(((to - edge) * 256 + scaled / 2) / scaled);
      }
    } else {
      // Bringing it down (a window smaller than the picture): linear
      // sampling, the window pixel's centre between the centres of two
      // scaled pixels.
      const long long position = (2LL * i + 1) * scaled - frameSize;  // in units of 1 / (2 frameSize)
      if (position <= 0) continue;
      const long long lower = std::min(position / (2LL * frameSize), scaled - 1);
      const long long upper = std::min(lower + 1, scaled - 1);
      t.first = static_cast<int>(lower / factor);
      t.second = static_cast<int>(upper / factor);
      if (t.first != t.second) t.weight = static_cast<int>((position % (2LL * frameSize)) * 256 / (2LL * frameSize));
    }
    // One colour must have one form of tap: runs and repeated rows are found by comparing taps,
    // and reach() would otherwise count a second pixel that adds nothing. Rounding can bring a
    // weight up to 256, which is the second pixel alone.
    if (t.first == t.second || t.weight == 0) {
      t.second = t.first;
      t.weight = 0;
    } else if (t.weight >= 256) {
      t.first = t.second;
      t.weight = 0;
    }
  }
  return out;
}

// The pixel pointer counts too: another buffer doesn't hold what was painted before, so it needs a
// full paint.
bool WindowPainter::sameSetting(const Setting& other) const {
  const FrameLayout& a = setting_.frame;
  const FrameLayout& b = other.frame;
  const WindowPixels& u = setting_.window;
  const WindowPixels& v = other.window;
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scaleX == b.scaleX &&
         a.scaleY == b.scaleY && setting_.scaling == other.scaling && setting_.pictureWidth == other.pictureWidth &&
         setting_.pictureHeight == other.pictureHeight && u.pixels == v.pixels && u.width == v.width &&
         u.height == v.height && u.pitch == v.pitch && u.redShift == v.redShift && u.greenShift == v.greenShift &&
         u.blueShift == v.blueShift && u.opaque == v.opaque;
}

// Blends along the row first, then between the two rows, each channel by itself. The taps must lie
// inside the picture; paint() checks the picture's size before any are used.
std::uint32_t WindowPainter::windowPixel(const Picture& picture, const WindowPixels& window, const Tap& column,
                                         const Tap& row) const {
  const auto at = [&](int x, int y) { return &picture.rgb[static_cast<std::size_t>((y * picture.width + x) * 3)]; };
  const std::uint8_t* p = at(column.first, row.first);
  int rgb[3] = {p[0], p[1], p[2]};
  if (column.weight != 0 || row.weight != 0) {
    const std::uint8_t* right = at(column.second, row.first);
    const std::uint8_t* below = at(column.first, row.second);
    const std::uint8_t* across = at(column.second, row.second);
    for (int k = 0; k < 3; ++k) {
      rgb[k] = blend(blend(p[k], right[k], column.weight), blend(below[k], across[k], column.weight), row.weight);
    }
  }
  return static_cast<std::uint32_t>(rgb[0]) << window.redShift |
         static_cast<std::uint32_t>(rgb[1]) << window.greenShift |
         static_cast<std::uint32_t>(rgb[2]) << window.blueShift | window.opaque;
}

// The bounds are counted from the frame's corner, with bottom and right left out. Needs rows_ and
// runs_ to be built for this frame.
void WindowPainter::paintBlock(const Picture& picture, const WindowPixels& window, int top, int bottom, int left,
                               int right) const {
  const FrameLayout& frame = setting_.frame;
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* line = window.pixels + static_cast<std::ptrdiff_t>(frame.y + y) * window.pitch + frame.x;
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    // Enlarged rows often repeat, and a copy is cheaper than blending again. The first row of the
    // block can't be copied, as the row above it was not painted by this call and at y = 0 doesn't
    // exist.
    if (y > top && row == rows_[static_cast<std::size_t>(y - 1)]) {
      std::memcpy(line + left, line - window.pitch + left, static_cast<std::size_t>(right - left) * 4);
      continue;
    }
    // Runs are in order and without gaps, so the first one ending after left is the one that holds
    // it. The fill below clips the outer runs to the block.
    const auto firstRun =
        std::upper_bound(runs_.begin(), runs_.end(), left, [](int x, const Run& run) { return x < run.to; });
    for (auto run = firstRun; run != runs_.end() && run->from < right; ++run) {
      std::fill(line + std::max(run->from, left), line + std::min(run->to, right),
                windowPixel(picture, window, run->tap, row));
    }
  }
}

std::vector<PaintedRect> WindowPainter::paint(const Picture& picture, const FrameLayout& frame, Scaling scaling,
                                              const WindowPixels& window, bool whole) {
  std::vector<PaintedRect> painted;
  // Everything after this writes without further bounds checks, so the frame must lie wholly
  // inside the window.
  const bool fits = frame.width > 0 && frame.height > 0 && frame.x >= 0 && frame.y >= 0 &&
                    frame.x + frame.width <= window.width && frame.y + frame.height <= window.height &&
                    window.pitch >= window.width;
  // Returning here leaves the setting and shown_ as they were, so the next good call still
  // compares with what the window really holds.
  if (window.pixels == nullptr || !fits || picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<std::size_t>(picture.width * picture.height * 3)) {
    return painted;
  }

  const Setting now{frame, scaling, picture.width, picture.height, window};
  // An equal setting also means an equal picture size, so shown_ and the new picture have the same
  // length for the comparisons below.
  if (!painted_ || !sameSetting(now)) {
    setting_ = now;
    const bool smooth = scaling == Scaling::Sharp;
    columns_ = taps(frame.width, picture.width, smooth ? frame.scaleX : 1, smooth);
    rows_ = taps(frame.height, picture.height, smooth ? frame.scaleY : 1, smooth);
    runs_.clear();
    for (int x = 0; x < frame.width; ++x) {
      const Tap& tap = columns_[static_cast<std::size_t>(x)];
      if (runs_.empty() || !(runs_.back().tap == tap)) runs_.push_back(Run{x, x, tap});
      runs_.back().to = x + 1;
    }
    // Only the opaque bits are set, which is black; the frame is then painted over it, leaving the
    // bars.
    for (int y = 0; y < window.height; ++y) {
      std::uint32_t* line = window.pixels + static_cast<std::ptrdiff_t>(y) * window.pitch;
      std::fill(line, line + window.width, window.opaque);
    }
    paintBlock(picture, window, 0, frame.height, 0, frame.width);
    painted.push_back({0, 0, window.width, window.height});
  } else {
    // Each run of changed picture rows, as wide as its changes reach.
    const auto rowBytes = static_cast<std::size_t>(picture.width * 3);
    const auto changed = [&](int y) {
      return std::memcmp(&picture.rgb[y * rowBytes], &shown_[y * rowBytes], rowBytes) != 0;
    };
    const auto same = [&](int y, int x) {
      const std::size_t at = y * rowBytes + static_cast<std::size_t>(x) * 3;
      return std::memcmp(&picture.rgb[at], &shown_[at], 3) == 0;
    };
    for (int y = 0; y < picture.height;) {
      if (!changed(y)) {
        ++y;
        continue;
      }
      const int firstRow = y;
      int left = picture.width;
      int right = -1;
      for (; y < picture.height && changed(y); ++y) {
        // Neither search needs a bound: changed(y) has found a difference in this row, so both
        // stop inside it.
        int l = 0;
        while (same(y, l)) ++l;
        int r = picture.width - 1;
        while (same(y, r)) --r;
        left = std::min(left, l);
        right = std::max(right, r);
      }
      // y is already one past the last changed row. At twice the size with nearest pixels, changed
      // columns 10 to 12 reach window columns [20, 26).
      const auto [top, bottom] = reach(rows_, firstRow, y - 1);
      const auto [from, to] = reach(columns_, left, right);
      if (top == bottom || from == to) continue;
      paintBlock(picture, window, top, bottom, from, to);
      painted.push_back({frame.x + from, frame.y + top, to - from, bottom - top});
    }
  }
  shown_ = picture.rgb;
  painted_ = true;
  // Only the changes were painted, but the rest of the window still holds the right pixels, so all
  // of it can be shown.
  if (whole) return {{0, 0, window.width, window.height}};
  return painted;
}

}  // namespace quib
