/*
 * Follows the game's flow states from outside and turns them into hole events. before and after,
 * called around each state, keep the course's results and how the hole ended; look, called in
 * between, counts the frames of play from the hole's first host call.
 */
#include "platform/web/page_holes.h"

#include <string>

#include "host/pc.h"
#include "play/play_loop.h"
#include "state/game.h"
#include "widgets/time_strings.h"

namespace quib {

void PageHoles::before(Flow state, const Game& game) {
  state_ = &game.state;
  flow_ = state;
  const GameState& s = game.state;
  if (state == Flow::FirstHoleSetUp) course_ = CourseRecord{};
  if (state == Flow::Play) {
    started_ = true;
    fresh_ = true;
    expired_ = false;
    startTime_ = game.pc.now();
  }
  if (state == Flow::HoleEnd) {
    // The hole's time as the best scores keep it, h:mm:ss.
    std::string time;
    ELAPSED(s.holeStartTime, s.lastClockReading, time);
    STRIP(time);
    // Keeps the last 7 characters: 00:01:23 becomes 0:01:23.
    if (time.size() > 7) time.erase(0, time.size() - 7);
    course_.holes.push_back(HoleResult{s.holeNumber, s.mazeNumber, time, forfeited_, expired_});
    forfeited_ = false;
    holeEnded(course_);
  }
}

void PageHoles::after(Flow state, Flow next, const Game& game) {
  // An end index of 13 means a course of 12 holes, any other one of 6.
  if (state == Flow::FirstHoleSetUp) course_.length = game.state.endOfCourseIndex == 13 ? 12 : 6;
  if (state != Flow::Play) return;
  // A hole that ends while the ball has not covered it was forfeited.
  if (next == Flow::HoleEnd) forfeited_ = !holeCovered(game);
  if (next == Flow::TimeLimitEnd) expired_ = true;
}

void PageHoles::look(const Pc& pc) {
  if (!inHole()) return;
  if (fresh_) {
    fresh_ = false;
    maze_ = state_->mazeNumber;
    startFrame_ = pc.framesRun();
    // No frame count is -1, so frame 0 is reported too; later calls within one frame are not.
    frame_ = -1;
  }
  const std::int64_t now = pc.framesRun() - startFrame_;
  if (now == frame_) return;
  frame_ = now;
  frameBegun(pc, now);
}

Nanos PageHoles::intoHole(const Pc& pc) const { return pc.now() - startTime_; }

}  // namespace quib
