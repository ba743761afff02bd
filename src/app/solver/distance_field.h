#pragma once

#include <cstdint>
#include <vector>

#include "host/play_screen.h"
#include "mazes/maze.h"

namespace quib {

// How far the ball has to travel to the hole, in pixels along its free paths:
// for every place of the ball (the top-left corner of its image), the number
// of one-pixel steps, straight or diagonal, to a place where it covers one of
// the two hole pixels that end the hole. Found by a breadth-first walk out
// from the hole over the places where the ball fits between the walls of the
// screen it is given (which must not show the ball or the pusher).
class DistanceField {
 public:
  static constexpr int kFar = 30000;  // for a place from which the hole cannot be reached

  // `ball` is where the ball stands now; the field is made so that it leads
  // from there if any way does.
  DistanceField(const PlayScreen& screen, Point hole, Point ball);

  // The field with the thin walls left out: those no more than 4 pixels
  // across. The ball's probes look 2 to 3 pixels beyond it, and only on one
  // side a frame, so a ball the pusher holds against a wall on one side while
  // it runs into a thin wall on another sinks into it, and once the wall is
  // inside it, goes through.
  static DistanceField throughThinWalls(const PlayScreen& screen, Point hole, Point ball);

  bool operator==(const DistanceField&) const = default;

  int at(Point ball) const {
    if (ball.x < 0 || ball.x >= PlayScreen::kWidth || ball.y < 0 || ball.y >= PlayScreen::kHeight) return kFar;
    return steps_[static_cast<std::size_t>(ball.y * PlayScreen::kWidth + ball.x)];
  }

 private:
  // The walk through the places whose square [x - margin, x + 7 + margin]
  // holds no pixel that stops the ball. The ball's own image is 8 pixels
  // wide; its probes reach 2 pixels to the left and top and 3 to the right
  // and bottom of it.
  void walk(const PlayScreen& screen, Point hole, int margin);

  std::vector<std::int16_t> steps_;
};

}  // namespace quib
