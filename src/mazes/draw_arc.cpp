// Ellipse outlines and arcs for the rings of mazes 4 and 6.
//
// The outline is traced as a chain of pixels: the upper-right quarter is
// walked from the right end (a, 0) to the top (0, b), each step going to
// whichever of the three pixels up, up-left and left lies closest to the
// ellipse (least |b^2 x^2 + a^2 y^2 - a^2 b^2|, in exact integers), and the
// other three quarters are its mirror images. Every step therefore moves to
// a pixel that touches the last at a side or a corner, and the outline is
// the same whatever the centre. A pixel whose two neighbours in the chain
// already touch each other only thickens a corner, so it is dropped: the
// outline stays one pixel wide.
//
// An arc keeps the pixels of that outline whose own angle, taken on the
// ellipse (atan2(y / b, x / a), which is t for the point (a cos t, b sin t)),
// lies in the range asked for. Going round the outline that angle only ever
// grows, so the pixels kept are one unbroken piece of the chain.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "host/pc.h"
#include "mazes/maze.h"

namespace quib {

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

// Offset from the centre with y pointing up, as angles count.
struct Offset {
  int x = 0;
  int y = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

bool touching(const Offset& p, const Offset& q) { return std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1; }

// The vertical semi-axis: the play screen's pixels are taller than wide.
int verticalSemiAxis(int radius) { return (radius * 213 + 128) / 256; }

// The upper-right quarter, from (a, 0) to (0, b) inclusive.
std::vector<Offset> quarter(int a, int b) {
  const std::int64_t a2 = static_cast<std::int64_t>(a) * a;
  const std::int64_t b2 = static_cast<std::int64_t>(b) * b;
  const auto miss = [&](int x, int y) { return std::llabs(b2 * x * x + a2 * y * y - a2 * b2); };
  std::vector<Offset> points{{a, 0}};
  int x = a;
  int y = 0;
  while (x > 0 || y < b) {
    // Up-left first, so that a tie never makes a corner.
    Offset best{x - 1, y + 1};
    if (x == 0) best = {x, y + 1};
    if (y == b) best = {x - 1, y};
    if (x > 0 && y < b) {
      if (miss(x, y + 1) < miss(best.x, best.y)) best = {x, y + 1};
      if (miss(x - 1, y) < miss(best.x, best.y)) best = {x - 1, y};
    }
    x = best.x;
    y = best.y;
    points.push_back(best);
  }
  return points;
}

// The whole outline, counter-clockwise from angle 0, each pixel once; just
// the centre when the radius is nothing.
std::vector<Offset> outline(int radius) {
  const int a = radius;
  const int b = verticalSemiAxis(radius);
  if (a <= 0 || b <= 0) return {Offset{}};

  const std::vector<Offset> q = quarter(a, b);
  std::vector<Offset> loop;
  const auto add = [&loop](Offset p) {
    if (loop.empty() || !(loop.back() == p)) loop.push_back(p);
  };
  for (const Offset& p : q) add(p);
  for (auto it = q.rbegin(); it != q.rend(); ++it) add({-it->x, it->y});
  for (const Offset& p : q) add({-p.x, -p.y});
  for (auto it = q.rbegin(); it != q.rend(); ++it) add({it->x, -it->y});
  loop.pop_back();  // (a, 0) again

  std::vector<Offset> thin;
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Offset& before = thin.empty() ? loop[n - 1] : thin.back();
    const Offset& after = loop[(i + 1) % n];
    // The four pixels round a radius of 1 all touch; they stay.
    if (n > 4 && touching(before, after)) continue;
    thin.push_back(loop[i]);
  }
  return thin;
}

double angleOf(const Offset& p, int radius) {
  const double t = std::atan2(static_cast<double>(p.y) / verticalSemiAxis(radius), static_cast<double>(p.x) / radius);
  return t < 0.0 ? t + kFullTurn : t;
}

double normalised(float angle) {
  const double t = std::fmod(static_cast<double>(angle), kFullTurn);
  return t < 0.0 ? t + kFullTurn : t;
}

void plot(Pc& pc, std::int16_t centreX, std::int16_t centreY, const Offset& p, std::int16_t colour) {
  pc.playMemory().setPixel(centreX + p.x, centreY - p.y, colour);
}

}  // namespace

void DRAWARC(Pc& pc, std::int16_t centreX, std::int16_t centreY, std::int16_t radius, std::int16_t colour) {
  for (const Offset& p : outline(radius)) plot(pc, centreX, centreY, p, colour);
}

void DRAWARC(Pc& pc, std::int16_t centreX, std::int16_t centreY, std::int16_t radius, std::int16_t colour, float start,
             float end) {
  // An ellipse with no size is its centre, whatever the angles.
  if (radius <= 0) {
    DRAWARC(pc, centreX, centreY, radius, colour);
    return;
  }
  // Angles are taken modulo a full turn.
  const double from = normalised(start);
  const double to = normalised(end);
  for (const Offset& p : outline(radius)) {
    const double t = angleOf(p, radius);
    // An end below the start runs on through angle 0.
    const bool on = from <= to ? (t >= from && t <= to) : (t >= from || t <= to);
    if (on) plot(pc, centreX, centreY, p, colour);
  }
}

}  // namespace quib
