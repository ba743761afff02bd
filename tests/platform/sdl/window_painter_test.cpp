/*
 * Checks how a picture is scaled into the 32-bit pixels of a window, using plain memory in place
 * of a real one. The tables of taps, which tell the picture pixels each frame pixel is made from,
 * are tested by themselves. For the rest, a picture and the frame from layoutFrame go into
 * paint(), which writes the pixels and returns the rectangles it touched. A painter remembers what
 * it painted last, so the order of paint() calls on one painter matters. A newly made painter has
 * nothing to compare with and paints everything, which makes it the reference.
 */
#include "platform/sdl/window_painter.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/frame_layout.h"

namespace quib {
namespace {

using Tap = WindowPainter::Tap;

// A picture of the four play-screen colours in a repeatable jumble.
Picture jumble(int width, int height, unsigned seed) {
  // Rows follow each other without padding, three bytes to a pixel. One seed gives the same
  // picture on each run, so a failure can be repeated.
  static constexpr std::uint8_t kShades[4][3] = {{0, 0, 170}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a few steps, so the shade is picked by bits
    // 16 and 17. The unsigned arithmetic before it may wrap freely.
    const auto* shade = kShades[(seed >> 16) & 3u];
    for (int k = 0; k < 3; ++k) picture.rgb[static_cast<std::size_t>(i * 3 + k)] = shade[k];
  }
  return picture;
}

// Nothing is checked against the picture's size; callers keep x and y inside. In a picture 320
// wide, pixel (101, 50) begins at byte (50 * 320 + 101) * 3 = 48303.
void setPixel(Picture& picture, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto at = static_cast<std::size_t>((y * picture.width + x) * 3);
  picture.rgb[at] = r;
  picture.rgb[at + 1] = g;
  picture.rgb[at + 2] = b;
}

// The filler 0x5A5A5A5A has neither the alpha of a painted pixel nor a colour the tests use, so a
// spot that was not painted stands out.
struct Window {
  Window(int width, int height)
      : width(width), height(height), memory(static_cast<std::size_t>(width * height), 0x5A5A5A5Au) {}
  // Points into this window's own memory, so it must not outlive it. With shifts of 16, 8 and 0
  // and the alpha bits set, the colour 12 34 56 (hex) is stored as 0xFF123456.
  WindowPixels pixels() { return WindowPixels{memory.data(), width, height, width, 16, 8, 0, 0xFF000000u}; }
  int width, height;
  std::vector<std::uint32_t> memory;
};

TEST(WindowPainterTaps, NearestGivesEveryPicturePixelAnEvenShareInOrder) {
  struct Case {
    int frame, picture;
  };
  // The first case divides evenly, 4 window pixels each. In the others a remainder is spread: 960
  // over 200 gives 160 picture pixels a share of 5 and 40 a share of 4.
  for (const Case c : {Case{1280, 320}, Case{960, 200}, Case{1000, 640}, Case{333, 200}}) {
    const std::vector<Tap> taps = WindowPainter::taps(c.frame, c.picture, 1, false);
    ASSERT_EQ(static_cast<int>(taps.size()), c.frame);
    std::vector<int> share(static_cast<std::size_t>(c.picture), 0);
    for (std::size_t i = 0; i < taps.size(); ++i) {
      // Naming the same picture pixel twice with weight 0 means that nothing is blended.
      EXPECT_EQ(taps[i].first, taps[i].second);
      EXPECT_EQ(taps[i].weight, 0);
      if (i > 0) {
        EXPECT_GE(taps[i].first, taps[i - 1].first);
      }
      ++share[static_cast<std::size_t>(taps[i].first)];
    }
    const int least = c.frame / c.picture;
    for (int s : share) {
      EXPECT_GE(s, least) << c.frame << " over " << c.picture;
      EXPECT_LE(s, least + 1) << c.frame << " over " << c.picture;
    }
  }
}

TEST(WindowPainterTaps, SharpBlendsNeighboursOnlyAtOneWindowPixelPerPictureEdge) {
  struct Case {
    int frame, picture;
  };
  // The largest whole factor that fits, enlarged to the frame (1366 x 768
  // makes a frame of 1024 x 768), and a factor that overshoots, brought down.
  for (const Case c : {Case{960, 200}, Case{1280, 320}, Case{1440, 640}, Case{1080, 200}, Case{720, 200},
                       Case{1024, 320}, Case{768, 200}, Case{1999, 320}}) {
    // The quotient rounded down and then up: 960 over 200 tries 4 and 5. Where it divides evenly,
    // as 1280 over 320, both are 4.
    for (const int factor : {c.frame / c.picture, (c.frame + c.picture - 1) / c.picture}) {
      SCOPED_TRACE(::testing::Message() << c.frame << " over " << c.picture << " by " << factor);
      const std::vector<Tap> taps = WindowPainter::taps(c.frame, c.picture, factor, true);
      ASSERT_EQ(static_cast<int>(taps.size()), c.frame);
      EXPECT_EQ(taps.front(), (Tap{0, 0, 0}));
      EXPECT_EQ(taps.back().first, c.picture - 1);
      for (std::size_t i = 0; i < taps.size(); ++i) {
        const Tap& t = taps[i];
        // A tap either names one picture pixel or blends it with the next one. The weight of a
        // blend excludes 0 and 256, at which one of the two would not show.
        EXPECT_TRUE(t.second == t.first || (t.second == t.first + 1 && t.weight > 0 && t.weight < 256)) << i;
        if (i > 0) {
          EXPECT_GE(t.first, taps[i - 1].first);
          // Two blended window pixels never stand side by side.
          EXPECT_FALSE(t.weight != 0 && taps[i - 1].weight != 0) << c.frame << " over " << c.picture << " at " << i;
        }
      }
    }
  }
}

TEST(WindowPainter, PaintsTheFrameInTheWindowsChannelsWithBlackBars) {
  Picture flat{320, 200, {}};
  // One colour throughout: blending it with itself changes nothing, so even the Sharp scaling can
  // be checked for an exact value at each pixel.
  for (int i = 0; i < 320 * 200; ++i) flat.rgb.insert(flat.rgb.end(), {0x12, 0x34, 0x56});
  Window window(1000, 600);
  const FrameLayout frame = layoutFrame(Scaling::Sharp, 1000, 600, 320, 200, 4096);
  WindowPainter painter;
  const auto rects = painter.paint(flat, frame, Scaling::Sharp, window.pixels(), false);
  EXPECT_EQ(rects, (std::vector<PaintedRect>{{0, 0, 1000, 600}}));
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const bool inFrame = x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
      ASSERT_EQ(window.memory[static_cast<std::size_t>(y * 1000 + x)], inFrame ? 0xFF123456u : 0xFF000000u)
          << x << "," << y;
    }
  }
}

// What matters most: painting only the changes gives exactly the window that
// painting everything afresh gives, and nothing outside the reported parts
// of the window is touched.
TEST(WindowPainter, PaintingTheChangesGivesTheWindowOfAWholePaint) {
  struct Case {
    Scaling scaling;
    int windowWidth, windowHeight, pictureWidth, pictureHeight;
  };
  // At 1280 x 960 a 320 x 200 picture filling the window grows by 4 across but by 4.8 down, so
  // whole and fractional steps meet in one case. The odd window sizes make both fractional.
  const Case cases[] = {
      {Scaling::Sharp, 1280, 960, 320, 200},    {Scaling::Sharp, 1111, 777, 320, 200},
      {Scaling::Sharp, 1280, 960, 640, 200},    {Scaling::Nearest, 1280, 960, 320, 200},
      {Scaling::Nearest, 700, 650, 640, 200},   {Scaling::Integer, 1280, 960, 320, 200},
      {Scaling::Integer, 1920, 1080, 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.scaling) << " " << c.windowWidth << "x" << c.windowHeight
                                      << " showing " << c.pictureWidth << "x" << c.pictureHeight);
    const FrameLayout frame =
        layoutFrame(c.scaling, c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight, 4096);
    Picture picture = jumble(c.pictureWidth, c.pictureHeight, 7);
    Window window(c.windowWidth, c.windowHeight);
    WindowPainter painter;
    // This first paint fills the window and gives the painter the picture that later calls are
    // compared with.
    painter.paint(picture, frame, c.scaling, window.pixels(), false);

    // A ball's worth of change, a single pixel at each corner, a whole row.
    for (int y = 50; y < 58; ++y)
      for (int x = 101; x < 109; ++x) setPixel(picture, x, y, 255, 255, 255);
    // The first and the last pixel of the picture show whether a changed range is cut short at its
    // ends.
    setPixel(picture, 0, 0, 1, 2, 3);
    setPixel(picture, c.pictureWidth - 1, c.pictureHeight - 1, 4, 5, 6);
    for (int x = 0; x < c.pictureWidth; ++x) setPixel(picture, x, 120, 7, 8, 9);
    // Copied after the picture was changed but before it is painted, so any difference from here
    // on is the work of the next paint() alone.
    const std::vector<std::uint32_t> before = window.memory;
    const auto rects = painter.paint(picture, frame, c.scaling, window.pixels(), false);
    ASSERT_FALSE(rects.empty());

    Window fresh(c.windowWidth, c.windowHeight);
    WindowPainter().paint(picture, frame, c.scaling, fresh.pixels(), false);
    ASSERT_EQ(window.memory, fresh.memory);

    // Each window pixel is counted once, even where rectangles overlap.
    std::size_t inRects = 0;
    for (int y = 0; y < c.windowHeight; ++y) {
      for (int x = 0; x < c.windowWidth; ++x) {
        bool inside = false;
        for (const PaintedRect& r : rects) {
          inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
        }
        const auto at = static_cast<std::size_t>(y * c.windowWidth + x);
        if (inside) {
          ++inRects;
        } else {
          ASSERT_EQ(window.memory[at], before[at]) << "changed outside the painted parts at " << x << "," << y;
        }
      }
    }
    // The changes are small; the parts painted are far from the whole window.
    EXPECT_LT(inRects, static_cast<std::size_t>(c.windowWidth * c.windowHeight) / 4);

    // The call before must have taken the changes into the painter's memory, or they would be
    // reported again here.
    EXPECT_TRUE(painter.paint(picture, frame, c.scaling, window.pixels(), false).empty()) << "nothing changed";

    // An uncovered window is shown whole again, its changes painted first.
    for (int x = 0; x < 8; ++x) setPixel(picture, 200 + x, 10, 255, 85, 255);
    // The last argument asks for the whole window. Only eight picture pixels differ, yet the one
    // rectangle covers everything, bars included.
    EXPECT_EQ(painter.paint(picture, frame, c.scaling, window.pixels(), true),
              (std::vector<PaintedRect>{{0, 0, c.windowWidth, c.windowHeight}}));
    WindowPainter().paint(picture, frame, c.scaling, fresh.pixels(), false);
    EXPECT_EQ(window.memory, fresh.memory);
  }
}

TEST(WindowPainter, ANewWindowOrScalingIsPaintedWhole) {
  const Picture picture = jumble(320, 200, 3);
  Window small(800, 600);
  Window large(1280, 960);
  WindowPainter painter;
  const FrameLayout smallFrame = layoutFrame(Scaling::Sharp, 800, 600, 320, 200, 4096);
  const FrameLayout largeFrame = layoutFrame(Scaling::Sharp, 1280, 960, 320, 200, 4096);
  painter.paint(picture, smallFrame, Scaling::Sharp, small.pixels(), false);
  // The picture is the same as before, but this window still holds only filler. Trusting the
  // earlier paint would leave it there.
  EXPECT_EQ(painter.paint(picture, largeFrame, Scaling::Sharp, large.pixels(), false),
            (std::vector<PaintedRect>{{0, 0, 1280, 960}}));
  const FrameLayout nearest = layoutFrame(Scaling::Nearest, 1280, 960, 320, 200, 4096);
  // Here the window and its size stay and only the scaling differs, which alone must be enough for
  // a whole paint.
  EXPECT_EQ(painter.paint(picture, nearest, Scaling::Nearest, large.pixels(), false),
            (std::vector<PaintedRect>{{0, 0, 1280, 960}}));
  Window reference(1280, 960);
  WindowPainter().paint(picture, nearest, Scaling::Nearest, reference.pixels(), false);
  // Equality with a fresh paint shows that no pixel blended by the Sharp scaling was left
  // standing.
  EXPECT_EQ(large.memory, reference.memory);
}

}  // namespace
}  // namespace quib
