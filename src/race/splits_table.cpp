/*
 * Keeps the player's bests and measures holes against them. bestsOf() turns a course into a small
 * table, takeIn() merges one table into another with the faster time winning, and splitLine() does
 * both on a copy, so the table it is given stays as it was. splitsLines() and parseSplits() carry
 * a table to text and back; the parser refuses the whole text for one bad line. Times are whole
 * seconds.
 */
#include "race/splits_table.h"

#include <charconv>

namespace quib {

namespace {

constexpr int kMazes = 12;

bool isCourseLength(int length) { return length == 6 || length == 12; }

// The whole text must be the number: empty text, "12x", a leading plus or a value too large for an
// int all give none.
std::optional<int> number(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// The longest hole is eight minutes; a course of twelve of them is far below this.
constexpr int kLongestSeconds = 24 * 3600;

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (at < line.size()) {
    // The last word has no blank after it, so it ends with the line. A run of blanks makes empty
    // pieces, which are passed over.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) found.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return found;
}

std::optional<HoleSplit> holeSplit(std::string_view word) {
  // "3:41" is maze 3 in 41 seconds; a second colon would land in the seconds and fail there.
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto maze = number(word.substr(0, colon), 1, kMazes);
  const auto seconds = number(word.substr(colon + 1), 0, kLongestSeconds);
  if (!maze || !seconds) return std::nullopt;
  return HoleSplit{*maze, *seconds};
}

int secondsOf(const HoleResult& hole) { return clockSeconds(hole.time).value_or(0); }

// Twelve holes at kLongestSeconds come to 1036800, well inside an int.
int total(const std::vector<HoleSplit>& holes) {
  int sum = 0;
  for (const HoleSplit& hole : holes) sum += hole.seconds;
  return sum;
}

std::string signedText(int value) { return (value < 0 ? "" : "+") + std::to_string(value); }

std::string orDash(const std::optional<int>& value, bool withSign = false) {
  if (!value) return "-";
  return withSign ? signedText(*value) : std::to_string(*value);
}

const char* endText(const HoleResult& hole) {
  if (hole.forfeit) return "forfeit";
  return hole.expired ? "expired" : "in";
}

}  // namespace

std::optional<int> clockSeconds(std::string_view time) {
  const std::size_t first = time.find(':');
  // The size is checked first, so the second colon is looked up inside the text. "1:02:03" has its
  // first colon at 1 and a size of 7, and gives (1 * 60 + 2) * 60 + 3 = 3723.
  if (first == std::string_view::npos || time.size() != first + 6 || time[first + 3] != ':') return std::nullopt;
  const auto hours = number(time.substr(0, first), 0, 99);
  const auto minutes = number(time.substr(first + 1, 2), 0, 59);
  const auto seconds = number(time.substr(first + 4, 2), 0, 59);
  if (!hours || !minutes || !seconds) return std::nullopt;
  return (*hours * 60 + *minutes) * 60 + *seconds;
}

std::vector<std::string> splitsLines(const SplitsTable& table) {
  std::vector<std::string> lines{std::string(kSplitsHeader)};
  for (const auto& [maze, seconds] : table.bestHoles) {
    lines.push_back("maze " + std::to_string(maze) + " " + std::to_string(seconds));
  }
  for (const auto& [length, holes] : table.bestCourses) {
    std::string line = "course " + std::to_string(length);
    // The holes stay in playing order, which splitLine() needs for its sums up to a hole.
    for (const HoleSplit& hole : holes) line += " " + std::to_string(hole.maze) + ":" + std::to_string(hole.seconds);
    lines.push_back(std::move(line));
  }
  return lines;
}

ParsedSplits parseSplits(const std::vector<std::string>& lines) {
  ParsedSplits parsed;
  // Empties the table, so lines read before the bad one are not handed out with the error.
  const auto fail = [&](std::size_t index, const std::string& why) {
    parsed.table = {};
    parsed.error = "line " + std::to_string(index + 1) + ": " + why;
    return parsed;
  };
  if (lines.empty() || lines[0] != kSplitsHeader) {
    return fail(0, "the file does not begin with \"" + std::string(kSplitsHeader) + "\"");
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> w = words(lines[i]);
    if (w.empty()) continue;
    if (w[0] == "maze") {
      const auto maze = w.size() == 3 ? number(w[1], 1, kMazes) : std::nullopt;
      const auto seconds = w.size() == 3 ? number(w[2], 0, kLongestSeconds) : std::nullopt;
      if (!maze || !seconds) return fail(i, "a maze line is \"maze MAZE SECONDS\", the maze from 1 to 12");
      if (parsed.table.bestHoles.contains(*maze)) return fail(i, "maze " + std::to_string(*maze) + " comes twice");
      parsed.table.bestHoles[*maze] = *seconds;
    } else if (w[0] == "course") {
      const auto length = w.size() >= 2 ? number(w[1], 6, 12) : std::nullopt;
      // Lengths 7 to 11 pass the range but not isCourseLength(). A course of 6 needs eight words:
      // the first two and six holes.
      if (!length || !isCourseLength(*length) || w.size() != static_cast<std::size_t>(*length) + 2) {
        return fail(i, "a course line is \"course 6|12\" and that many MAZE:SECONDS");
      }
      if (parsed.table.bestCourses.contains(*length))
        return fail(i, "a course of " + std::string(w[1]) + " comes twice");
      std::vector<HoleSplit> holes;
      for (std::size_t k = 2; k < w.size(); ++k) {
        const auto hole = holeSplit(w[k]);
        if (!hole) return fail(i, "a hole is MAZE:SECONDS, not " + std::string(w[k]));
        holes.push_back(*hole);
      }
      parsed.table.bestCourses[*length] = std::move(holes);
    } else {
      return fail(i, "unknown line \"" + std::string(w[0]) + "\"");
    }
  }
  return parsed;
}

SplitsTable bestsOf(const CourseRecord& course) {
  SplitsTable bests;
  for (const HoleResult& hole : course.holes) {
    if (hole.forfeit || hole.expired) continue;
    SplitsTable one;
    one.bestHoles[hole.maze] = secondsOf(hole);
    // Goes through takeIn() rather than straight into the map, so a maze met twice in a course
    // keeps its faster time.
    takeIn(bests, one);
  }
  // An expired hole does not spoil a whole course: it gives no maze best above, but its time
  // counts in the course.
  const bool whole = isCourseLength(course.length) && course.holes.size() == static_cast<std::size_t>(course.length);
  if (whole && course.forfeits() == 0) {
    std::vector<HoleSplit>& holes = bests.bestCourses[course.length];
    for (const HoleResult& hole : course.holes) holes.push_back(HoleSplit{hole.maze, secondsOf(hole)});
  }
  return bests;
}

void takeIn(SplitsTable& table, const SplitsTable& more) {
  for (const auto& [maze, seconds] : more.bestHoles) {
    const auto kept = table.bestHoles.find(maze);
    if (kept == table.bestHoles.end() || seconds < kept->second) table.bestHoles[maze] = seconds;
  }
  for (const auto& [length, holes] : more.bestCourses) {
    const auto kept = table.bestCourses.find(length);
    // A course is replaced as a whole, not hole by hole, so the kept splits belong to one course
    // as it was played.
    if (kept == table.bestCourses.end() || total(holes) < total(kept->second)) table.bestCourses[length] = holes;
  }
}

std::string splitLine(const SplitsTable& before, const CourseRecord& course) {
  // The course must have at least one hole: back() on an empty list is undefined.
  const HoleResult& hole = course.holes.back();
  const std::size_t at = course.holes.size() - 1;
  const int time = secondsOf(hole);
  int courseTime = 0;
  for (const HoleResult& h : course.holes) courseTime += secondsOf(h);

  std::optional<int> bestMaze;
  if (const auto kept = before.bestHoles.find(hole.maze); kept != before.bestHoles.end()) bestMaze = kept->second;
  const bool counts = !hole.forfeit && !hole.expired;
  const bool newBest = counts && (!bestMaze || time < *bestMaze);

  std::optional<int> bestCourseAtHole;
  std::optional<int> bestCourseHole;
  if (const auto kept = before.bestCourses.find(course.length);
      kept != before.bestCourses.end() && at < kept->second.size()) {
    bestCourseAtHole = 0;
    // With best holes of 40, 38 and 44 seconds, the third hole gives 122; a course at 120 then has
    // a delta of -2.
    for (std::size_t k = 0; k <= at; ++k) *bestCourseAtHole += kept->second[k].seconds;
    bestCourseHole = kept->second[at].seconds;
  }

  SplitsTable after = before;
  // The hole just ended is taken in here, while before still gives the old best for the deltas.
  takeIn(after, bestsOf(course));
  std::optional<int> sumOfBest = 0;
  for (const HoleResult& h : course.holes) {
    const auto kept = after.bestHoles.find(h.maze);
    if (kept == after.bestHoles.end()) {
      sumOfBest.reset();
      break;
    }
    *sumOfBest += kept->second;
  }

  std::string pace = "-";
  // The hole alone decides: 41 against 44 is a gain even when the course so far is behind.
  if (bestCourseHole) pace = time < *bestCourseHole ? "gain" : time > *bestCourseHole ? "loss" : "even";

  // Put together without a stream: the page's program has no iostreams.
  using std::to_string;
  // RaceOverlay finds a value by the blank and the name before it and ends it at the next blank,
  // so no value may hold one.
  return "split hole=" + to_string(hole.hole) + " maze=" + to_string(hole.maze) + " end=" + endText(hole) +
         " time=" + to_string(time) + " course_time=" + to_string(courseTime) + " best_maze=" + orDash(bestMaze) +
         " delta_maze=" + orDash(bestMaze ? std::optional<int>(time - *bestMaze) : std::nullopt, true) +
         " best_course_at_hole=" + orDash(bestCourseAtHole) + " delta_course=" +
         orDash(bestCourseAtHole ? std::optional<int>(courseTime - *bestCourseAtHole) : std::nullopt, true) +
         " pace=" + pace + " sum_of_best=" + orDash(sumOfBest) + " new_best=" + (newBest ? "yes" : "no");
}

}  // namespace quib
