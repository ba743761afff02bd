#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/time.h"
#include "state/flow.h"
#include "state/game.h"

namespace quib {

class Pc;

struct HoleResult {
  int hole = 0;      // 1 to 12
  int maze = 0;      // 1 to 12
  std::string time;  // h:mm:ss
  bool forfeit = false;
  bool expired = false;  // the hole clock reached eight minutes
};

// One course as the game played it, from the course-length menu on.
struct CourseRecord {
  int length = 0;  // 6 or 12 holes; 0 until chosen
  std::vector<HoleResult> holes;
  bool finished = false;   // the last hole ended
  std::string total;       // h:mm:ss once finished
  bool qualified = false;  // the total enters the best scores
  std::string initials;    // once all three are typed
  bool enteredBestScores = false;
  bool speedChanged = false;
  int forfeits() const;
};

// The whole game, as runQuibRoll plays it, watched from state to state: what
// each course did, and whether one is under way. Watching changes nothing
// the game does.
class CourseWatch {
 public:
  struct Events {
    std::function<void()> courseBegun;
    std::function<void(const CourseRecord&)> courseOver;  // finished (best scores done) or left
    std::function<void(const CourseRecord&)> holeEnded;   // its last hole has just ended
  };

  explicit CourseWatch(Pc& pc, Events events = {});

  // Runs the game to its end; a RunEnded or FatalError passes through, with
  // the record of the course under way brought up to date first.
  void run();

  // From the course-length menu until the course's best scores are done, or
  // the player leaves it for a new game or the farewell.
  bool inCourse() const { return inCourse_; }
  Flow state() const { return state_; }
  const GameState& gameState() const { return game_.state; }
  const std::vector<CourseRecord>& courses() const { return courses_; }
  // The emulated times at which the holes began (their play started), in order.
  const std::vector<Nanos>& holeStarts() const { return holeStarts_; }
  // The first course that finished, else the last one begun; none when no
  // course was begun.
  const CourseRecord* provingCourse() const;

 private:
  void before(Flow state);
  void after(Flow state, Flow next);
  void settleCourseEnd(bool done);
  void leaveCourse();

  Game game_;
  Events events_;
  Flow state_ = Flow::ProgramStart;
  std::vector<CourseRecord> courses_;
  bool inCourse_ = false;
  std::int16_t startSpeed_ = 0;
  bool holeEndedByForfeit_ = false;
  bool holeExpired_ = false;
  std::vector<Nanos> holeStarts_;
};

}  // namespace quib
