#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/course_watch.h"

namespace quib {

// The player's own splits, beside the game's four files and never in them.
inline constexpr std::string_view kSplitsFile = "quibroll-splits.txt";
inline constexpr std::string_view kSplitsLock = "quibroll-splits.lck";
// The first line of the file; a later form of it gets a new number.
inline constexpr std::string_view kSplitsHeader = "quibroll splits 1";

struct HoleSplit {
  int maze = 0;
  int seconds = 0;
  bool operator==(const HoleSplit&) const = default;
};

// The bests that splits are measured against: the fastest time of each maze
// whose ball dropped in, and the holes of the fastest whole course without a
// forfeit for each course length.
struct SplitsTable {
  std::map<int, int> bestHoles;                       // maze 1 to 12 -> seconds
  std::map<int, std::vector<HoleSplit>> bestCourses;  // 6 or 12 -> its holes in order
  bool operator==(const SplitsTable&) const = default;
};

// The file's lines, without their line ends:
//   quibroll splits 1
//   maze MAZE SECONDS             one a maze that has a best, mazes in order
//   course LENGTH MAZE:SECONDS... one a course length that has a best course
std::vector<std::string> splitsLines(const SplitsTable& table);

struct ParsedSplits {
  SplitsTable table;
  std::optional<std::string> error;  // "line 3: ..."
};
ParsedSplits parseSplits(const std::vector<std::string>& lines);

// What a course has shown so far that may be a best: each hole whose ball
// dropped in, and the course once its last hole ended without a forfeit.
SplitsTable bestsOf(const CourseRecord& course);

// The bests of both: the faster of each maze, the faster course of each
// length (the one already kept on a tie).
void takeIn(SplitsTable& table, const SplitsTable& more);

// The line for the course's last hole, measured against `before`, the bests
// as they stood before the hole ended:
//   split hole=3 maze=9 end=in time=41 course_time=120 best_maze=38
//   delta_maze=+3 best_course_at_hole=122 delta_course=-2 pace=gain
//   sum_of_best=117 new_best=no
// Times are whole seconds; "-" stands for a value there is nothing to measure
// against. end: in, expired or forfeit. course_time and best_course_at_hole
// are the course's times up to and with the hole. pace: gain, loss or even,
// the hole against the same hole of the best course. sum_of_best: the best
// times of the course's mazes so far, this hole's own taken in ("-" while one
// of them has none). new_best: the hole is the fastest of its maze yet.
std::string splitLine(const SplitsTable& before, const CourseRecord& course);

// "h:mm:ss" as seconds; none for anything else.
std::optional<int> clockSeconds(std::string_view time);

}  // namespace quib
