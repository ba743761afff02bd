/*
 * Runs the game one flow state at a time and builds a record of each course from what the game's
 * state holds around each one. before() opens a course, notes when a hole's play starts and adds
 * the hole's result; after() sees which state follows and so learns how the play ended. What
 * after() finds out about a hole waits in two flags until before() reads them at the hole's end.
 */
#include "app/course_watch.h"

#include <algorithm>

#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "play/play_loop.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

// A duration hh:mm:ss as the best scores keep it, h:mm:ss.
std::string shortTime(std::string time) {
  STRIP(time);
  // Keeps the last seven characters: 01:02:03 becomes 1:02:03.
  if (time.size() > 7) time.erase(0, time.size() - 7);
  return time;
}

}  // namespace

int CourseRecord::forfeits() const {
  return static_cast<int>(std::count_if(holes.begin(), holes.end(), [](const HoleResult& h) { return h.forfeit; }));
}

CourseWatch::CourseWatch(Pc& pc, Events events) : game_(pc), events_(std::move(events)) {}

void CourseWatch::run() {
  try {
    while (state_ != Flow::End) {
      before(state_);
      const Flow next = runFlowState(game_, state_);
      after(state_, next);
      state_ = next;
    }
  } catch (...) {
    // A state that throws never reaches after(), so a course end cut short is settled here. The
    // course is not left: inCourse() stays true and courseOver is not called.
    if (state_ == Flow::CourseEnd) settleCourseEnd(false);
    throw;
  }
}

const CourseRecord* CourseWatch::provingCourse() const {
  for (const CourseRecord& course : courses_) {
    if (course.finished) return &course;
  }
  return courses_.empty() ? nullptr : &courses_.back();
}

void CourseWatch::before(Flow state) {
  GameState& s = game_.state;
  switch (state) {
    case Flow::FirstHoleSetUp:
      courses_.emplace_back();
      inCourse_ = true;
      // The speed count at the course's start, which after() compares with the current one.
      startSpeed_ = s.speedCount;
      if (events_.courseBegun) events_.courseBegun();
      break;
    case Flow::Play:
      holeStarts_.push_back(game_.pc.now());
      holeExpired_ = false;
      break;
    case Flow::HoleEnd: {
      CourseRecord& course = courses_.back();
      std::string time;
      ELAPSED(s.holeStartTime, s.lastClockReading, time);
      course.holes.push_back(
          HoleResult{s.holeNumber, s.mazeNumber, shortTime(time), holeEndedByForfeit_, holeExpired_});
      // Cleared once read, so that the next hole does not inherit the forfeit.
      holeEndedByForfeit_ = false;
      if (events_.holeEnded) events_.holeEnded(course);
      break;
    }
    case Flow::CourseEnd: {
      CourseRecord& course = courses_.back();
      course.finished = true;
      course.total = shortTime(s.courseTotal);
      break;
    }
    default: break;
  }
}

void CourseWatch::after(Flow state, Flow next) {
  // Before the first course courses_ is empty, and back() below needs a record.
  if (!inCourse_) return;
  GameState& s = game_.state;
  CourseRecord& course = courses_.back();
  // Set once and never taken back, even if the speed count returns to its first value.
  if (s.speedCount != startSpeed_) course.speedChanged = true;
  switch (state) {
    case Flow::FirstHoleSetUp: course.length = s.endOfCourseIndex == 13 ? 12 : 6; break;
    case Flow::Play:
      // A hole that ends while the ball has not covered it was forfeited.
      if (next == Flow::HoleEnd) holeEndedByForfeit_ = !holeCovered(game_);
      // Kept until the hole's end reads it; the next hole's play clears it.
      if (next == Flow::TimeLimitEnd) holeExpired_ = true;
      if (next == Flow::RestartEntry || next == Flow::ExitScreen) leaveCourse();
      break;
    case Flow::CourseEnd:
      // The record must be settled first, as leaveCourse() hands it to the listener.
      settleCourseEnd(true);
      leaveCourse();
      break;
    default: break;
  }
}

// At the course end, during the entry of the initials (done false: the run
// ended there) or after the best scores were written.
void CourseWatch::settleCourseEnd(bool done) {
  const GameState& s = game_.state;
  CourseRecord& course = courses_.back();
  // A course with a forfeit never qualifies; one without needs the qualifying flag at 1 or the
  // scores file flag at 0.
  course.qualified = s.forfeitFlag == 0 && (s.qualifiesFlag == 1 || s.scoresFileFlag == 0);
  course.initials = s.initials.size() == 3 ? s.initials : "";
  course.enteredBestScores = done && course.qualified;
}

void CourseWatch::leaveCourse() {
  // Cleared before the call, so a listener that asks inCourse() already gets false.
  inCourse_ = false;
  if (events_.courseOver) events_.courseOver(courses_.back());
}

}  // namespace quib
