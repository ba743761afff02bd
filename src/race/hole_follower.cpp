/*
 * Turns the Pc's running frame count into frames of the current hole, reporting each new count
 * once however many host calls fall within it.
 */
#include "race/hole_follower.h"

#include "app/course_watch.h"
#include "host/pc.h"

namespace quib {

bool HoleFollower::look(const CourseWatch& watch, const Pc& pc) {
  const bool playing = watch.state() == Flow::Play;
  if (playing && watch.holeStarts().size() != holesSeen_) {
    // The watch notes a hole's start just before its play begins.
    holesSeen_ = watch.holeStarts().size();
    maze_ = watch.gameState().mazeNumber;
    hole_ = watch.gameState().holeNumber;
    startFrame_ = pc.framesRun();
    startTime_ = watch.holeStarts().back();
    // No count since the start equals -1, so the hole's first look reports frame 0 as new.
    frame_ = -1;
  }
  inHole_ = playing && holesSeen_ > 0;
  if (!inHole_) return false;
  const std::int64_t now = pc.framesRun() - startFrame_;
  if (now == frame_) return false;
  frame_ = now;
  return true;
}

Nanos HoleFollower::intoHole(const Pc& pc) const { return pc.now() - startTime_; }

}  // namespace quib
