// The browser tests' reference for the splits: courses given as their hole
// results, measured and kept by the window's HoleSplits in FOLDER, and each
// hole's line printed. COURSES has a line a course, "LENGTH" and then
// "HOLE:MAZE:H:MM:SS:END" for each hole ended, END in, expired or forfeit.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "race/hole_splits.h"

int main(int argc, char** argv) {
  using namespace quib;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quibroll_split_lines COURSES FOLDER\n");
    return 2;
  }
  std::ifstream courses(argv[1]);
  HoleSplits splits(stdout, SplitsFolder(argv[2]));
  for (std::string line; std::getline(courses, line);) {
    std::istringstream words(line);
    CourseRecord course;
    words >> course.length;
    for (std::string hole; words >> hole;) {
      HoleResult result;
      char end[16] = {};
      int hours = 0;
      int minutes = 0;
      int seconds = 0;
      if (std::sscanf(hole.c_str(), "%d:%d:%d:%d:%d:%15s", &result.hole, &result.maze, &hours, &minutes, &seconds,
                      end) != 6) {
        std::fprintf(stderr, "quibroll_split_lines: not a hole: %s\n", hole.c_str());
        return 2;
      }
      char time[16];
      std::snprintf(time, sizeof time, "%d:%02d:%02d", hours, minutes, seconds);
      result.time = time;
      result.forfeit = std::string(end) == "forfeit";
      result.expired = std::string(end) == "expired";
      course.holes.push_back(result);
      splits.holeEnded(course);
    }
  }
  return 0;
}
