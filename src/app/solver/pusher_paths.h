#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/play_screen.h"
#include "mazes/maze.h"

namespace quib {

// How far the pusher has to travel to reach the ball, along the ways it fits
// through: a ball the pusher can only reach around a wall is far from it,
// however close it looks. Worked out on a grid of 4-pixel cells, for one
// arrangement of the walls (the screen it is given must not show the ball or
// the pusher); the walk towards each cell of the ball is made when first
// asked for and kept.
class PusherPaths {
 public:
  static constexpr int kCell = 4;
  static constexpr int kColumns = PlayScreen::kWidth / kCell;
  static constexpr int kRows = 176 / kCell;  // the pusher stays above the status row
  // Added to the straight distance when no way is known: such a pusher
  // still counts as farther than any that has one.
  static constexpr int kNoWay = 1000;

  explicit PusherPaths(const PlayScreen& screen);

  // Pixels from the pusher at `pusher` to a place where it touches the ball
  // at `ball` (top-left corners of their images).
  int between(Point pusher, Point ball) const;

 private:
  using Walk = std::vector<std::int16_t>;  // cells to the ball's cell, for every cell
  std::shared_ptr<const Walk> walkTo(int ballCell) const;

  std::vector<bool> fits_;  // whether the pusher moves freely in a cell
  mutable std::mutex mutex_;
  mutable std::map<int, std::shared_ptr<const Walk>> walks_;
};

}  // namespace quib
