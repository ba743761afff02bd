#include "app/solver/distance_field.h"

#include <algorithm>
#include <deque>

namespace quib {

namespace {

constexpr int kWidth = PlayScreen::kWidth;
constexpr int kHeight = PlayScreen::kHeight;

// Counts of the pixels that stop the ball (colours 1 and 2) in every
// rectangle from (0, 0), so that any rectangle is counted at once.
class ObstacleCounts {
 public:
  explicit ObstacleCounts(const PlayScreen& screen) : sums_(static_cast<std::size_t>((kWidth + 1) * (kHeight + 1))) {
    for (int y = 0; y < kHeight; ++y) {
      int row = 0;
      for (int x = 0; x < kWidth; ++x) {
        const int colour = screen.pixel(x, y);
        row += (colour == 1 || colour == 2) ? 1 : 0;
        sum(x + 1, y + 1) = sum(x + 1, y) + row;
      }
    }
  }

  // Stopping pixels in the rectangle [x0, x1] x [y0, y1]; the part off the
  // screen counts as blocked.
  int in(int x0, int y0, int x1, int y1) const {
    if (x0 < 0 || y0 < 0 || x1 >= kWidth || y1 >= kHeight) return 1;
    return sum(x1 + 1, y1 + 1) - sum(x0, y1 + 1) - sum(x1 + 1, y0) + sum(x0, y0);
  }

 private:
  int& sum(int x, int y) { return sums_[static_cast<std::size_t>(y * (kWidth + 1) + x)]; }
  int sum(int x, int y) const { return sums_[static_cast<std::size_t>(y * (kWidth + 1) + x)]; }
  std::vector<int> sums_;
};

}  // namespace

DistanceField::DistanceField(const PlayScreen& screen, Point hole, Point ball) {
  // The ball's probes make the narrowest passage it takes wider than its
  // image; where that finds no way from the ball, the walk is made again
  // with the image alone, so that the field still leads somewhere.
  walk(screen, hole, 2);
  if (at(ball) >= kFar) walk(screen, hole, 0);
}

DistanceField DistanceField::throughThinWalls(const PlayScreen& screen, Point hole, Point ball) {
  const auto stops = [&](int x, int y) {
    const int colour = screen.pixel(x, y);
    return colour == 1 || colour == 2;
  };
  // How far each stopping pixel's run reaches across and down.
  std::vector<std::uint8_t> across(static_cast<std::size_t>(kWidth * kHeight));
  std::vector<std::uint8_t> down(static_cast<std::size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth;) {
      int end = x;
      while (end < kWidth && stops(end, y)) ++end;
      for (int at = x; at < end; ++at)
        across[static_cast<std::size_t>(y * kWidth + at)] = static_cast<std::uint8_t>(std::min(end - x, 255));
      x = end == x ? x + 1 : end;
    }
  }
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight;) {
      int end = y;
      while (end < kHeight && stops(x, end)) ++end;
      for (int at = y; at < end; ++at)
        down[static_cast<std::size_t>(at * kWidth + x)] = static_cast<std::uint8_t>(std::min(end - y, 255));
      y = end == y ? y + 1 : end;
    }
  }
  constexpr int kThin = 4;
  PlayScreen thick = screen;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto at = static_cast<std::size_t>(y * kWidth + x);
      if (stops(x, y) && (across[at] <= kThin || down[at] <= kThin)) thick.setPixel(x, y, 0);
    }
  }
  return DistanceField(thick, hole, ball);
}

void DistanceField::walk(const PlayScreen& screen, Point hole, int margin) {
  steps_.assign(static_cast<std::size_t>(kWidth * kHeight), static_cast<std::int16_t>(kFar));
  const ObstacleCounts counts(screen);
  const auto free = [&](int x, int y) {
    // The visible ball lies in columns and rows 1-6 of its image.
    return counts.in(x + 1 - margin, y + 1 - margin, x + 6 + margin, y + 6 + margin) == 0;
  };
  std::deque<int> next;
  // The ball ends the hole when its visible pixels cover (hole + 4, hole + 3)
  // or (hole + 3, hole + 4).
  for (int y = hole.y - 3; y <= hole.y + 3; ++y) {
    for (int x = hole.x - 3; x <= hole.x + 3; ++x) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const bool coversFirst = x + 1 <= hole.x + 4 && hole.x + 4 <= x + 6 && y + 1 <= hole.y + 3 && hole.y + 3 <= y + 6;
      const bool coversSecond =
          x + 1 <= hole.x + 3 && hole.x + 3 <= x + 6 && y + 1 <= hole.y + 4 && hole.y + 4 <= y + 6;
      if (!coversFirst && !coversSecond) continue;
      steps_[static_cast<std::size_t>(y * kWidth + x)] = 0;
      next.push_back(y * kWidth + x);
    }
  }
  while (!next.empty()) {
    const int at = next.front();
    next.pop_front();
    const int x = at % kWidth;
    const int y = at / kWidth;
    const auto here = steps_[static_cast<std::size_t>(at)];
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx;
        const int ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
        auto& there = steps_[static_cast<std::size_t>(ny * kWidth + nx)];
        if (there <= here + 1 || !free(nx, ny)) continue;
        there = static_cast<std::int16_t>(here + 1);
        next.push_back(ny * kWidth + nx);
      }
    }
  }
}

}  // namespace quib
