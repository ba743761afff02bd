#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/time.h"
#include "mazes/maze.h"

namespace quib {

class CourseWatch;
class Pc;

// Where the ball and the pusher stand as one frame of a hole begins.
struct HolePose {
  Point ball;
  Point pusher;
  bool operator==(const HolePose&) const = default;
};

// A key the game took in a frame of play, at its time into the hole.
struct ShownKey {
  Nanos at = 0;  // since the hole's play began
  std::string name;
  bool operator==(const ShownKey&) const = default;
};

// Follows a game from outside, at each of its host calls, through the course
// watch and the Pc, reading and never writing: whether a hole is being
// played, of which maze, and how many of its frames have begun. A game and
// the ghost of another are followed by the same rule, so that their hole
// frames count alike.
class HoleFollower {
 public:
  // True when a frame of play has begun since the last look.
  bool look(const CourseWatch& watch, const Pc& pc);

  bool inHole() const { return inHole_; }
  int maze() const { return maze_; }
  int hole() const { return hole_; }
  // Frames of the hole begun so far; 0 at its first.
  std::int64_t frame() const { return frame_; }
  // Emulated time since the hole's play began.
  Nanos intoHole(const Pc& pc) const;

 private:
  std::size_t holesSeen_ = 0;
  bool inHole_ = false;
  int maze_ = 0;
  int hole_ = 0;
  std::int64_t startFrame_ = 0;
  std::int64_t frame_ = -1;
  Nanos startTime_ = 0;
};

}  // namespace quib
