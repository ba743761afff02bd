/*
 * Turns the command-line options into a course request, has solveCourse work through it, and
 * writes the resulting script to the file the options name. Two callbacks report meanwhile:
 * passing progress goes to stderr and each finished hole to stdout, so redirected output holds
 * only results. The exit status tells a bad request, a course with holes left unwon and a full
 * success apart.
 */
#include "app/solver/solve_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/given_files.h"
#include "app/script.h"
#include "app/solver/course_solver.h"
#include "host/errors.h"
#include "host/file_calls.h"

namespace quib {

namespace {

// The script begins with the header a recording begins with, so that
// --verify names the build that solved it and the league takes it as written,
// on its table of tool-assisted runs.
void writeScript(const std::filesystem::path& file, const std::string& text) {
  // A value here is the reason the write failed; none means the file was written.
  if (const std::optional<std::string> why =
          writeGivenFile(file, headerLine() + std::string(kSolverMark) + "\n" + text)) {
    throw FatalError("quibroll: cannot write the script " + file.string() + ": " + *why);
  }
}

}  // namespace

int solveCommand(const CommandLine& options) {
  const SolveOptions& solving = options.solving;
  CourseRequest request;
  request.startOfDay = options.clock.value_or(kHeadlessStartOfDay);
  request.courseLength = solving.course;
  request.holes = solving.holes;
  // Checked before any search starts: asking for 12 holes of a 9-hole course ends here with status
  // 2.
  if (request.holes && *request.holes > request.courseLength) {
    std::fprintf(stderr, "quibroll: a course of %d holes has no hole %d\n", request.courseLength, *request.holes);
    return 2;
  }
  request.initials = solving.initials;
  request.firstStartKey = solving.startKey;
  request.limits.seconds = solving.seconds;
  request.limits.jobs = solving.jobs;
  request.limits.widestBeam = solving.beam;

  CourseReport report;
  // The carriage return redraws one line in place, and the trailing blanks cover what a longer
  // text left. 125 clock seconds show as 2:05.
  report.searching = [](int hole, const SearchProgress& p) {
    if (p.best->won) {
      std::fprintf(stderr, "\rhole %2d: beam %4d, %5.1f s, best %d:%02d in %d frames   ", hole, p.beam, p.seconds,
                   p.best->clockSeconds / 60, p.best->clockSeconds % 60, p.best->frames);
    } else {
      std::fprintf(stderr, "\rhole %2d: beam %4d, %5.1f s, not won yet      ", hole, p.beam, p.seconds);
    }
    std::fflush(stderr);
  };
  report.holeDone = [](const SolvedHole& hole) {
    // Blanks out 60 columns, so that the result does not land on leftover progress text.
    std::fprintf(stderr, "\r%*s\r", 60, "");
    std::printf("hole %2d  maze %2d  start %c  %s  %s  (%d keys, %.1f s of search)\n", hole.number, hole.maze,
                hole.startKey, hole.won ? "won    " : "NOT WON", hole.time.c_str(), hole.keys, hole.searchSeconds);
    if (!hole.won) std::printf("         not won: %s\n", hole.whyLost.c_str());
    std::fflush(stdout);
  };
  const SolvedCourse solved = solveCourse(request, report);
  // Written even when some holes are not won; a failed write throws, so no summary follows.
  writeScript(*options.solve, solved.script);
  int won = 0;
  for (const SolvedHole& hole : solved.holes) won += hole.won ? 1 : 0;
  if (!solved.total.empty()) std::printf("course total %s\n", solved.total.c_str());
  std::printf("%d of %zu holes won; the script is %s\n", won, solved.holes.size(), systemName(*options.solve).c_str());
  return won == static_cast<int>(solved.holes.size()) ? 0 : 1;
}

}  // namespace quib
