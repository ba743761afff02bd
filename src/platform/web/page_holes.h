#pragma once

#include <cstdint>

#include "app/course_watch.h"
#include "host/time.h"
#include "state/flow.h"

namespace quib {

class Pc;
struct Game;

// The page's one loop of the game, followed from outside as the window's
// race follows its course watch (race/hole_follower.h), by the same rule:
// a hole's frame 0 is the first frame begun at the first host call of its
// play, so that a hole frame means the same in the page and the window. It
// keeps the course as the course watch would record it, for the splits and
// the ghost's verdict, and only reads the game.
class PageHoles {
 public:
  virtual ~PageHoles() = default;
  PageHoles() = default;
  PageHoles(const PageHoles&) = delete;
  PageHoles& operator=(const PageHoles&) = delete;

  // Around each flow state the loop runs.
  void before(Flow state, const Game& game);
  void after(Flow state, Flow next, const Game& game);
  // At each of the game's host calls.
  void look(const Pc& pc);
  // As a flow state begins, after `before`.
  virtual void stateBegun(const Pc& pc) const = 0;

 protected:
  // A frame of play has begun: `frame` since the hole's first.
  virtual void frameBegun(const Pc& pc, std::int64_t frame) = 0;
  // The course's last hole has just ended.
  virtual void holeEnded(const CourseRecord& course) = 0;

  const GameState& state() const { return *state_; }
  int maze() const { return maze_; }
  Nanos intoHole(const Pc& pc) const;
  bool inHole() const { return state_ != nullptr && flow_ == Flow::Play && started_; }

 private:
  const GameState* state_ = nullptr;
  Flow flow_ = Flow::ProgramStart;
  CourseRecord course_;
  bool started_ = false;  // a hole's play has begun
  bool fresh_ = false;    // and its first host call is still to come
  bool forfeited_ = false;
  bool expired_ = false;
  int maze_ = 0;
  std::int64_t startFrame_ = 0;
  std::int64_t frame_ = -1;
  Nanos startTime_ = 0;
};

}  // namespace quib
