#include "app/solver/pusher_paths.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace quib {

namespace {

constexpr int kWidth = PlayScreen::kWidth;
constexpr int kHeight = PlayScreen::kHeight;
constexpr std::int16_t kUnreached = 30000;

int cellOf(Point p) {
  const int column = std::clamp(p.x / PusherPaths::kCell, 0, PusherPaths::kColumns - 1);
  const int row = std::clamp(p.y / PusherPaths::kCell, 0, PusherPaths::kRows - 1);
  return row * PusherPaths::kColumns + column;
}

}  // namespace

PusherPaths::PusherPaths(const PlayScreen& screen) : fits_(static_cast<std::size_t>(kColumns * kRows)) {
  // Counts of the pixels that turn the pusher (colours 2 and 3) in every
  // rectangle from (0, 0); off the screen nothing turns it, the edges do.
  std::vector<int> sums(static_cast<std::size_t>((kWidth + 1) * (kHeight + 1)));
  const auto sum = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y * (kWidth + 1) + x)]; };
  for (int y = 0; y < kHeight; ++y) {
    int row = 0;
    for (int x = 0; x < kWidth; ++x) {
      const int colour = screen.pixel(x, y);
      row += (colour == 2 || colour == 3) ? 1 : 0;
      sum(x + 1, y + 1) = sum(x + 1, y) + row;
    }
  }
  const auto turns = [&](int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kWidth - 1);
    y1 = std::min(y1, kHeight - 1);
    return sum(x1 + 1, y1 + 1) - sum(x0, y1 + 1) - sum(x1 + 1, y0) + sum(x0, y0) > 0;
  };
  // The pusher's probes reach 3 pixels to the left and top of its image and
  // 2 to 3 beyond its right and bottom; where none of them finds a wall, it
  // goes where the keys send it. A cell fits it when one of the places it
  // passes through there (it moves two pixels a frame) is such a place.
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      bool fits = false;
      for (int dy = 0; dy < kCell && !fits; dy += 2) {
        for (int dx = 0; dx < kCell && !fits; dx += 2) {
          const int x = column * kCell + dx;
          const int y = row * kCell + dy;
          fits = !turns(x - 3, y - 3, x + 10, y + 10);
        }
      }
      fits_[static_cast<std::size_t>(row * kColumns + column)] = fits;
    }
  }
}

std::shared_ptr<const PusherPaths::Walk> PusherPaths::walkTo(int ballCell) const {
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = walks_.find(ballCell); found != walks_.end()) return found->second;
  }
  auto walk = std::make_shared<Walk>(static_cast<std::size_t>(kColumns * kRows), kUnreached);
  std::deque<int> next;
  // The pusher touches the ball from any cell around the ball's own.
  const int ballColumn = ballCell % kColumns;
  const int ballRow = ballCell / kColumns;
  for (int row = std::max(0, ballRow - 2); row <= std::min(kRows - 1, ballRow + 2); ++row) {
    for (int column = std::max(0, ballColumn - 2); column <= std::min(kColumns - 1, ballColumn + 2); ++column) {
      const int cell = row * kColumns + column;
      if (!fits_[static_cast<std::size_t>(cell)]) continue;
      (*walk)[static_cast<std::size_t>(cell)] = 0;
      next.push_back(cell);
    }
  }
  while (!next.empty()) {
    const int cell = next.front();
    next.pop_front();
    const int column = cell % kColumns;
    const int row = cell / kColumns;
    const auto here = (*walk)[static_cast<std::size_t>(cell)];
    const int neighbours[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
    for (const auto& [c, r] : neighbours) {
      if (c < 0 || r < 0 || c >= kColumns || r >= kRows) continue;
      const auto at = static_cast<std::size_t>(r * kColumns + c);
      if (!fits_[at] || (*walk)[at] <= here + 1) continue;
      (*walk)[at] = static_cast<std::int16_t>(here + 1);
      next.push_back(static_cast<int>(at));
    }
  }
  const std::lock_guard lock(mutex_);
  return walks_.emplace(ballCell, std::move(walk)).first->second;
}

int PusherPaths::between(Point pusher, Point ball) const {
  const int straight = std::max(std::abs(pusher.x - ball.x), std::abs(pusher.y - ball.y));
  const std::shared_ptr<const Walk> walk = walkTo(cellOf(ball));
  // A pusher turned by a wall stands in a cell it does not fit; the cells
  // around it lead on.
  const int cell = cellOf(pusher);
  const int column = cell % kColumns;
  const int row = cell / kColumns;
  int cells = kUnreached;
  for (int r = std::max(0, row - 1); r <= std::min(kRows - 1, row + 1); ++r) {
    for (int c = std::max(0, column - 1); c <= std::min(kColumns - 1, column + 1); ++c) {
      const int steps = (*walk)[static_cast<std::size_t>(r * kColumns + c)] + (r == row && c == column ? 0 : 1);
      cells = std::min(cells, steps);
    }
  }
  if (cells >= kUnreached) return straight + kNoWay;
  return std::max(cells * kCell, straight);
}

}  // namespace quib
