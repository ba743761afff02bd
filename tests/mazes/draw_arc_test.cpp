#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mazes/maze.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;
using Pixel = std::pair<int, int>;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kWidth = PlayScreen::kWidth;
constexpr int kHeight = PlayScreen::kHeight;

// A set of screen pixels, kept both as a grid and in order.
class Shape {
 public:
  Shape() : grid_(kWidth * kHeight, false) {}

  void insert(const Pixel& p) {
    if (!contains(p)) {
      grid_[index(p)] = true;
      pixels_.insert(p);
    }
  }
  bool contains(const Pixel& p) const {
    return p.first >= 0 && p.first < kWidth && p.second >= 0 && p.second < kHeight && grid_[index(p)];
  }
  const std::set<Pixel>& pixels() const { return pixels_; }
  std::size_t size() const { return pixels_.size(); }

 private:
  static std::size_t index(const Pixel& p) { return static_cast<std::size_t>(p.second * kWidth + p.first); }
  std::vector<bool> grid_;
  std::set<Pixel> pixels_;
};

struct Arcs : ::testing::Test {
  Arcs() { pc.PLAYSCREEN(); }

  Shape pixelsOf(int colour) const {
    Shape found;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == colour) found.insert({x, y});
      }
    }
    return found;
  }

  Shape ellipse(int cx, int cy, int radius) {
    pc.CLEARSCREEN();
    DRAWARC(pc, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), static_cast<std::int16_t>(radius), 2);
    return pixelsOf(2);
  }

  Shape arc(int cx, int cy, int radius, float start, float end) {
    pc.CLEARSCREEN();
    DRAWARC(pc, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), static_cast<std::int16_t>(radius), 2,
            start, end);
    return pixelsOf(2);
  }

  TestMachine machine;
  Pc& pc = machine.pc;
};

int touchingNeighbours(const Shape& shape, const Pixel& p) {
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) n += (dx != 0 || dy != 0) && shape.contains({p.first + dx, p.second + dy});
  }
  return n;
}

// How many pixels are reached from `from` through pixels where `member`
// holds, stepping to a side neighbour only or also to a corner neighbour.
template <typename Member>
std::size_t reached(Member member, const Pixel& from, bool corners) {
  std::vector<bool> seen(kWidth * kHeight, false);
  std::queue<Pixel> open;
  const auto visit = [&](const Pixel& q) {
    if (q.first < 0 || q.first >= kWidth || q.second < 0 || q.second >= kHeight || !member(q)) return;
    const auto i = static_cast<std::size_t>(q.second * kWidth + q.first);
    if (seen[i]) return;
    seen[i] = true;
    open.push(q);
  };
  visit(from);
  std::size_t count = 0;
  while (!open.empty()) {
    const Pixel p = open.front();
    open.pop();
    ++count;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0)) continue;
        visit({p.first + dx, p.second + dy});
      }
    }
  }
  return count;
}

bool connected(const Shape& shape) {
  return shape.size() > 0 &&
         reached([&](const Pixel& p) { return shape.contains(p); }, *shape.pixels().begin(), true) == shape.size();
}

int verticalSemiAxis(int radius) { return (radius * 213 + 128) / 256; }

// Every radius from 1 to 110, which takes in all that the mazes use.
std::vector<int> someRadii() {
  std::vector<int> radii;
  for (int r = 1; r <= 110; ++r) radii.push_back(r);
  return radii;
}

TEST_F(Arcs, VerticalSemiAxisIsTheRadiusTimes213Over256Rounded) {
  EXPECT_EQ(verticalSemiAxis(30), 25);
  EXPECT_EQ(verticalSemiAxis(103), 86);
  for (const int radius : someRadii()) {
    const Shape outline = ellipse(160, 100, radius);
    int left = 999, right = -1, top = 999, bottom = -1;
    for (const auto& [x, y] : outline.pixels()) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, 160 - radius) << radius;
    EXPECT_EQ(right, 160 + radius) << radius;
    EXPECT_EQ(top, 100 - verticalSemiAxis(radius)) << radius;
    EXPECT_EQ(bottom, 100 + verticalSemiAxis(radius)) << radius;
    // The four ends of the axes lie on it.
    for (const Pixel& end : {Pixel{160 - radius, 100}, Pixel{160 + radius, 100},
                             Pixel{160, 100 - verticalSemiAxis(radius)}, Pixel{160, 100 + verticalSemiAxis(radius)}}) {
      EXPECT_TRUE(outline.contains(end)) << radius << ": " << end.first << ", " << end.second;
    }
  }
}

// One closed loop, one pixel wide: each pixel touches exactly two others, all
// hang together, and it parts the rest of the screen into an inside holding
// the centre and an outside, with no side-to-side gap between them.
TEST_F(Arcs, FullEllipseIsOneClosedLoopOnePixelWide) {
  for (const int radius : someRadii()) {
    const Shape outline = ellipse(160, 100, radius);
    EXPECT_TRUE(connected(outline)) << radius;
    for (const Pixel& p : outline.pixels()) {
      EXPECT_EQ(touchingNeighbours(outline, p), 2) << radius << ": " << p.first << ", " << p.second;
    }
    // The rest of a box one pixel larger than the ellipse all round.
    const int left = 160 - radius - 1, right = 160 + radius + 1;
    const int top = 100 - verticalSemiAxis(radius) - 1, bottom = 100 + verticalSemiAxis(radius) + 1;
    const auto rest = [&](const Pixel& p) {
      return p.first >= left && p.first <= right && p.second >= top && p.second <= bottom && !outline.contains(p);
    };
    const std::size_t inside = reached(rest, {160, 100}, false);
    const std::size_t outside = reached(rest, {left, top}, false);
    const auto box = static_cast<std::size_t>((right - left + 1) * (bottom - top + 1));
    EXPECT_EQ(inside + outside + outline.size(), box) << radius;
    EXPECT_GT(inside, 0u) << radius;
  }
}

TEST_F(Arcs, OutlineIsTheSameShapeWhereverItsCentreAndClippedAtTheEdges) {
  const Shape middle = ellipse(160, 100, 41);
  for (const Pixel& centre : {Pixel{161, 101}, Pixel{10, 10}, Pixel{315, 190}, Pixel{-20, 100}}) {
    Shape expected;
    for (const auto& [x, y] : middle.pixels()) {
      const Pixel moved{x - 160 + centre.first, y - 100 + centre.second};
      if (moved.first >= 0 && moved.first < 320 && moved.second >= 0 && moved.second < 200) expected.insert(moved);
    }
    EXPECT_EQ(ellipse(centre.first, centre.second, 41).pixels(), expected.pixels())
        << centre.first << ", " << centre.second;
  }
}

TEST_F(Arcs, OnlyOutlinePixelsChangeAndRedrawingInColour0ErasesThem) {
  const Shape outline = ellipse(130, 90, 72);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) pc.playMemory().setPixel(x, y, (x * 7 + y) % 3 == 0 ? 3 : 1);
  }
  DRAWARC(pc, 130, 90, 72, 2);
  EXPECT_EQ(pixelsOf(2).pixels(), outline.pixels());
  DRAWARC(pc, 130, 90, 72, 0);
  EXPECT_EQ(pixelsOf(0).pixels(), outline.pixels());
  EXPECT_EQ(pixelsOf(2).size(), 0u);

  // The ring of maze 4 is erased the same way before it is drawn anew.
  pc.CLEARSCREEN();
  DRAWARC(pc, 100, 80, 29, 2, 3.25f, 0.0f);
  DRAWARC(pc, 100, 80, 29, 0, 3.25f, 0.0f);
  EXPECT_EQ(pixelsOf(2).size(), 0u);
}

TEST_F(Arcs, ARadiusOfNothingIsItsCentrePixel) {
  EXPECT_EQ(ellipse(50, 60, 0).pixels(), (std::set<Pixel>{{50, 60}}));
  EXPECT_EQ(arc(50, 60, 0, 1.0f, 2.0f).pixels(), (std::set<Pixel>{{50, 60}}));
}

// Angle 0 points right and angles grow counter-clockwise on the screen.
TEST_F(Arcs, ArcFromZeroToAQuarterTurnIsTheUpperRightQuarter) {
  const Shape outline = ellipse(160, 100, 50);
  const Shape quarter = arc(160, 100, 50, 0.0f, kPi / 2);
  Shape upperRight;
  for (const auto& [x, y] : outline.pixels()) {
    if (x >= 160 && y <= 100) upperRight.insert({x, y});
  }
  EXPECT_EQ(quarter.pixels(), upperRight.pixels());
  EXPECT_TRUE(quarter.contains({210, 100}));
  EXPECT_TRUE(quarter.contains({160, 100 - verticalSemiAxis(50)}));
}

// From a quarter turn counter-clockwise on to angle 0: three quarters, open
// at the upper right.
TEST_F(Arcs, ArcFromAQuarterTurnToZeroLeavesTheUpperRightQuarterOpen) {
  const Shape outline = ellipse(160, 100, 50);
  const Shape threeQuarters = arc(160, 100, 50, kPi / 2, 0.0f);
  EXPECT_TRUE(connected(threeQuarters));
  for (const auto& [x, y] : outline.pixels()) {
    // The top lies at exactly a quarter turn, which single precision rounds up
    // past; the arc may start on either side of it.
    if (x == 160 && y < 100) continue;
    const bool open = x > 160 && y < 100;
    EXPECT_EQ(threeQuarters.contains({x, y}), !open) << x << ", " << y;
  }
}

TEST_F(Arcs, ArcWithAnEndBelowItsStartRunsOnThroughZero) {
  const float start = 5.5f;
  const float end = 0.5f;
  const Shape piece = arc(160, 100, 60, start, end);
  const int b = verticalSemiAxis(60);
  EXPECT_TRUE(connected(piece));
  EXPECT_TRUE(piece.contains({220, 100}));
  for (const auto& [x, y] : piece.pixels()) {
    // Right of the centre, from below (angle 5.5) to above it (angle 0.5).
    EXPECT_GE(x, 160 + static_cast<int>(60 * std::cos(start)) - 1) << x << ", " << y;
    EXPECT_LE(y, 100 + static_cast<int>(b * -std::sin(start)) + 1) << x << ", " << y;
    EXPECT_GE(y, 100 - static_cast<int>(b * std::sin(end)) - 1) << x << ", " << y;
  }
  // Both ends are reached: pixels below and above the centre line.
  const auto& all = piece.pixels();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Pixel& p) { return p.second >= 100 + 30; }));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Pixel& p) { return p.second <= 100 - 20; }));

  // The arc and the rest of the ellipse make up the whole outline.
  Shape both = piece;
  const Shape rest = arc(160, 100, 60, end, start);
  for (const Pixel& p : rest.pixels()) both.insert(p);
  EXPECT_EQ(both.pixels(), ellipse(160, 100, 60).pixels());
}

// Maze 4's ring: from 13 / 4 radians, just past the left end, down through
// the bottom to the right end on the centre line.
TEST_F(Arcs, Maze4RingIsABowlUnderItsCentre) {
  for (const int radius : {27, 28, 29, 30}) {
    const Shape bowl = arc(100, 80, radius, 3.25f, 0.0f);
    EXPECT_TRUE(connected(bowl)) << radius;
    EXPECT_TRUE(bowl.contains({100 + radius, 80})) << radius;
    EXPECT_TRUE(bowl.contains({100, 80 + verticalSemiAxis(radius)})) << radius;
    EXPECT_FALSE(bowl.contains({100 - radius, 80})) << radius;
    for (const auto& [x, y] : bowl.pixels()) EXPECT_GE(y, 80) << radius << ": " << x << ", " << y;
    // Each pixel but the two ends continues the arc on both sides.
    int ends = 0;
    for (const Pixel& p : bowl.pixels()) {
      const int n = touchingNeighbours(bowl, p);
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 2);
      ends += n == 1;
    }
    EXPECT_EQ(ends, 2) << radius;
  }
}

// Arcs of every size and span are one unbroken piece of the outline.
TEST_F(Arcs, EveryArcIsOnePieceOfTheFullOutline) {
  for (const int radius : {5, 10, 27, 41, 72, 103}) {
    const Shape outline = ellipse(160, 100, radius);
    for (const float start : {0.0f, 0.5f, 1.6f, 3.25f, 4.7f, 6.0f}) {
      for (const float end : {0.0f, 0.3f, 2.0f, 3.5f, 5.0f}) {
        const Shape piece = arc(160, 100, radius, start, end);
        EXPECT_TRUE(connected(piece)) << radius << " " << start << " " << end;
        for (const Pixel& p : piece.pixels()) EXPECT_TRUE(outline.contains(p)) << radius << " " << start << " " << end;
      }
    }
  }
}

}  // namespace
}  // namespace quib
