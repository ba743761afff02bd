#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/solver/hole_search.h"
#include "host/time.h"
#include "state/game_snapshot.h"

namespace quib {

struct CourseRequest {
  Nanos startOfDay = 12 * 3600 * kSecond;  // the time of day at start
  int courseLength = 6;                    // 6 or 12 holes
  std::optional<int> holes;                // win only the first this many (default: the whole course)
  std::string initials = "SOL";            // entered when a whole course makes the best scores
  std::optional<char> firstStartKey;       // wait at the course choice until the first hole starts with it
  SearchLimits limits;
};

// One hole of a solved course.
struct SolvedHole {
  int number = 0;  // from 1
  int maze = 0;
  char startKey = 0;
  bool won = false;
  std::string time;  // the hole clock at its end, m:ss
  int keys = 0;      // steering keys pressed
  double searchSeconds = 0;
  // For a hole not won: why no line can win it, where that is shown, or else
  // that the search found none in its time.
  std::string whyLost;
};

struct SolvedCourse {
  std::string script;    // in the script language, from `clock` to the last key needed
  int courseLength = 0;  // the holes of the course the game set up: 6 or 12 (0 when none began)
  std::vector<SolvedHole> holes;
  std::string total;  // h:mm:ss when the whole course was played, else empty
};

// What the solver tells as it goes: each hole when it is done, and a line
// while a hole is searched.
struct CourseReport {
  std::function<void(const SolvedHole&)> holeDone;
  std::function<void(int hole, const SearchProgress&)> searching;
};

// Plays a course from program start in a fresh data folder of its own (so
// that the default speed and an empty best-scores table hold, as in a first
// run), searches the steering of each hole, and writes the keys as a script.
// Menu keys come a second after the game asks for them.
SolvedCourse solveCourse(const CourseRequest& request, const CourseReport& report = {});

// The first hole of the course as solveCourse plays up to it: a snapshot
// taken when its set-up has handed over to the play loop, what searchHole
// starts from.
GameSnapshot firstHoleStart(const CourseRequest& request);

}  // namespace quib
