// Splits against the player's bests: the line each hole gives and what the
// splits file holds after it, for whole courses and games that share a folder.
#include "race/hole_splits.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/errors.h"

namespace quib {
namespace {

// Plays scripted holes through HoleSplits and compares what it prints, and the bytes it leaves in
// the splits file, with texts written out in full. In the table test, a step becomes a HoleResult
// added to its game's CourseRecord, and the whole record goes to holeEnded. Games in one case
// share nothing but the folder, so the order of the steps decides which bests a game finds there.
// Two further tests run without a folder and over a damaged file, and the last two exercise
// parseSplits, splitsLines and clockSeconds directly.
enum class End { In, Expired, Forfeit };

// One hole's end in one of the games.
struct Step {
  // Index from 0 into the case's games; the test uses it unchecked for the game and its course, so
  // it must stay below the case's count of games.
  int game;
  int maze;
  // This hole's own time, not the running total: steps of 30 and 45 give course_time=30 and then
  // course_time=75.
  int seconds;
  End end = End::In;
};

struct SplitsCase {
  const char* name;
  std::string fileBefore;  // "" for no splits file
  int games;
  // Played in this order across all games. A game may stop short of six holes, as both do in the
  // two-game case, and then no course line is expected in the file.
  std::vector<Step> steps;                      // every game plays a course of six holes
  // Indexed by game first and then by hole, so there must be one inner list for each game: the
  // test reads entry g without a bounds check.
  std::vector<std::vector<std::string>> lines;  // each game's lines
  std::string fileAfter;
};

// GoogleTest finds this by argument type and prints the case's name instead of dumping the object.
void PrintTo(const SplitsCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

// Stands in quib itself because lookup by argument type does not see into an unnamed namespace
// nested there; without it a failed comparison of tables would not print their lines.
void PrintTo(const SplitsTable& table, std::ostream* out) {
  for (const std::string& line : splitsLines(table)) *out << line << " / ";
}

namespace {

// Hours go unpadded, minutes and seconds with two digits: 480 gives "0:08:00" and 3723 gives
// "1:02:03", the form that clockSeconds is tested to read back.
std::string clockText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// A line too long for one literal, from two.
std::string joined(const char* first, const char* rest) { return std::string(first) + rest; }

// The splits file as the game writes it, from its lines.
std::string fileOf(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too. The files are compared byte for byte, so both characters
  // matter.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Maze lines stand in order of maze number, while the course line keeps the order of play. Its
// times add up to 220, the total that later cases starting from this file are measured against.
const std::string kFirstCourseFile = fileOf({"quibroll splits 1", "maze 1 20", "maze 3 30", "maze 5 25", "maze 7 45",
                                             "maze 9 40", "maze 12 60", "course 6 3:30 7:45 1:20 12:60 5:25 9:40"});

// The deltas compare with the bests from before the hole, while sum_of_best already counts it. In
// the second case, hole 3 takes 18 against 20, so delta_maze=-2; the course stands at 31+45+18=94
// against 30+45+20=95, so delta_course=-1; and sum_of_best is 30+45+18=93. The pace follows
// delta_maze, not delta_course: hole 2 is "even" although the course is a second behind.
std::vector<SplitsCase> cases() {
  // An expired hole sets no maze best, so sum_of_best stays "-" from there on, yet its 480 seconds
  // count in the stored course. A forfeit sets no maze best either and also bars the course: 185
  // beats 220, but the old course line stays, while the faster mazes 7 and 12 are still stored.
  return {
      {"WonIntoAnEmptyFolder",
       "",
       1,
       {{0, 3, 30}, {0, 7, 45}, {0, 1, 20}, {0, 12, 60}, {0, 5, 25}, {0, 9, 40}},
       {{
           joined("split hole=1 maze=3 end=in time=30 course_time=30 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=30 new_best=yes"),
           joined("split hole=2 maze=7 end=in time=45 course_time=75 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=75 new_best=yes"),
           joined("split hole=3 maze=1 end=in time=20 course_time=95 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=95 new_best=yes"),
           joined("split hole=4 maze=12 end=in time=60 course_time=155 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=155 new_best=yes"),
           joined("split hole=5 maze=5 end=in time=25 course_time=180 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=180 new_best=yes"),
           joined("split hole=6 maze=9 end=in time=40 course_time=220 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=220 new_best=yes"),
       }},
       kFirstCourseFile},
      {"ANewBestAtOneHoleOnly",
       kFirstCourseFile,
       1,
       {{0, 3, 31}, {0, 7, 45}, {0, 1, 18}, {0, 12, 61}, {0, 5, 25}, {0, 9, 41}},
       {{
           joined(
               "split hole=1 maze=3 end=in time=31 course_time=31 best_maze=30 delta_maze=+1 best_course_at_hole=30 ",
               "delta_course=+1 pace=loss sum_of_best=30 new_best=no"),
           joined(
               "split hole=2 maze=7 end=in time=45 course_time=76 best_maze=45 delta_maze=+0 best_course_at_hole=75 ",
               "delta_course=+1 pace=even sum_of_best=75 new_best=no"),
           joined(
               "split hole=3 maze=1 end=in time=18 course_time=94 best_maze=20 delta_maze=-2 best_course_at_hole=95 ",
               "delta_course=-1 pace=gain sum_of_best=93 new_best=yes"),
           joined("split hole=4 maze=12 end=in time=61 course_time=155 best_maze=60 delta_maze=+1 "
                  "best_course_at_hole=155 ",
                  "delta_course=+0 pace=loss sum_of_best=153 new_best=no"),
           joined(
               "split hole=5 maze=5 end=in time=25 course_time=180 best_maze=25 delta_maze=+0 best_course_at_hole=180 ",
               "delta_course=+0 pace=even sum_of_best=178 new_best=no"),
           joined(
               "split hole=6 maze=9 end=in time=41 course_time=221 best_maze=40 delta_maze=+1 best_course_at_hole=220 ",
               "delta_course=+1 pace=loss sum_of_best=218 new_best=no"),
       }},
       // The course was a second slower: only the maze's best is new.
       fileOf({"quibroll splits 1", "maze 1 18", "maze 3 30", "maze 5 25", "maze 7 45", "maze 9 40", "maze 12 60",
               "course 6 3:30 7:45 1:20 12:60 5:25 9:40"})},
      {"AnExpiredHoleIsNoBestButItsCourseIs",
       "",
       1,
       {{0, 2, 480, End::Expired}, {0, 7, 45}, {0, 1, 20}, {0, 12, 60}, {0, 5, 25}, {0, 9, 40}},
       {{
           joined("split hole=1 maze=2 end=expired time=480 course_time=480 best_maze=- delta_maze=- "
                  "best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=no"),
           joined("split hole=2 maze=7 end=in time=45 course_time=525 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=yes"),
           joined("split hole=3 maze=1 end=in time=20 course_time=545 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=yes"),
           joined("split hole=4 maze=12 end=in time=60 course_time=605 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=yes"),
           joined("split hole=5 maze=5 end=in time=25 course_time=630 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=yes"),
           joined("split hole=6 maze=9 end=in time=40 course_time=670 best_maze=- delta_maze=- best_course_at_hole=- ",
                  "delta_course=- pace=- sum_of_best=- new_best=yes"),
       }},
       fileOf({"quibroll splits 1", "maze 1 20", "maze 5 25", "maze 7 45", "maze 9 40", "maze 12 60",
               "course 6 2:480 7:45 1:20 12:60 5:25 9:40"})},
      {"AForfeitedCourseIsNeverTheBestHoweverFast",
       kFirstCourseFile,
       1,
       {{0, 3, 10, End::Forfeit}, {0, 7, 40}, {0, 1, 20}, {0, 12, 50}, {0, 5, 25}, {0, 9, 40}},
       {{
           joined("split hole=1 maze=3 end=forfeit time=10 course_time=10 best_maze=30 delta_maze=-20 "
                  "best_course_at_hole=30 ",
                  "delta_course=-20 pace=gain sum_of_best=30 new_best=no"),
           joined(
               "split hole=2 maze=7 end=in time=40 course_time=50 best_maze=45 delta_maze=-5 best_course_at_hole=75 ",
               "delta_course=-25 pace=gain sum_of_best=70 new_best=yes"),
           joined(
               "split hole=3 maze=1 end=in time=20 course_time=70 best_maze=20 delta_maze=+0 best_course_at_hole=95 ",
               "delta_course=-25 pace=even sum_of_best=90 new_best=no"),
           joined("split hole=4 maze=12 end=in time=50 course_time=120 best_maze=60 delta_maze=-10 "
                  "best_course_at_hole=155 ",
                  "delta_course=-35 pace=gain sum_of_best=140 new_best=yes"),
           joined(
               "split hole=5 maze=5 end=in time=25 course_time=145 best_maze=25 delta_maze=+0 best_course_at_hole=180 ",
               "delta_course=-35 pace=even sum_of_best=165 new_best=no"),
           joined(
               "split hole=6 maze=9 end=in time=40 course_time=185 best_maze=40 delta_maze=+0 best_course_at_hole=220 ",
               "delta_course=-35 pace=even sum_of_best=205 new_best=no"),
       }},
       fileOf({"quibroll splits 1", "maze 1 20", "maze 3 30", "maze 5 25", "maze 7 40", "maze 9 40", "maze 12 50",
               "course 6 3:30 7:45 1:20 12:60 5:25 9:40"})},
      {"TwoGamesOnOneFolderKeepEachOthersBests",
       "",
       2,
       {{0, 3, 30}, {1, 3, 25}, {1, 4, 50}, {0, 4, 40}},
       {{
            joined("split hole=1 maze=3 end=in time=30 course_time=30 best_maze=- delta_maze=- best_course_at_hole=- ",
                   "delta_course=- pace=- sum_of_best=30 new_best=yes"),
            // Maze 3's best is the other game's by now.
            joined(
                "split hole=2 maze=4 end=in time=40 course_time=70 best_maze=50 delta_maze=-10 best_course_at_hole=- ",
                "delta_course=- pace=- sum_of_best=65 new_best=yes"),
        },
        {
            joined(
                "split hole=1 maze=3 end=in time=25 course_time=25 best_maze=30 delta_maze=-5 best_course_at_hole=- ",
                "delta_course=- pace=- sum_of_best=25 new_best=yes"),
            joined("split hole=2 maze=4 end=in time=50 course_time=75 best_maze=- delta_maze=- best_course_at_hole=- ",
                   "delta_course=- pace=- sum_of_best=75 new_best=yes"),
        }},
       fileOf({"quibroll splits 1", "maze 3 25", "maze 4 40"})},
  };
}

struct TempFolder {
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "quibroll-splits-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // path may be taken from the name only afterwards.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    path = name;
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// Binary mode keeps the line ends as they are on disk. A file that does not exist reads as an
// empty string.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cuts at "\n" only, so a "\r" before it would stay in the line and show up as a difference. A
// last line without a line end still counts.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Owns a temporary stream that vanishes when closed. HoleSplits is given the bare pointer, so an
// Output has to outlive the splits that write to it.
struct Output {
  Output() : file(std::tmpfile()) {}
  ~Output() { std::fclose(file); }
  std::string text() const {
    // C requires a repositioning between writing and reading the same stream; going to the start
    // also gives the whole text, not just what follows the last write.
    std::rewind(file);
    std::string all;
    // The character is kept as an int so that a byte of value 255 is not mistaken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) all.push_back(static_cast<char>(c));
    return all;
  }
  std::FILE* file;
};

class HoleSplitsTable : public ::testing::TestWithParam<SplitsCase> {};

TEST_P(HoleSplitsTable, GivesItsLinesAndFile) {
  const SplitsCase& c = GetParam();
  const TempFolder folder;
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // first HoleSplits is made.
  if (!c.fileBefore.empty()) std::ofstream(folder.path / kSplitsFile, std::ios::binary) << c.fileBefore;
  // Declared before the games so that the streams are closed after the games are destroyed. Held
  // by pointer because a growing vector would copy an Output, and every copy's destructor would
  // close the same stream.
  std::vector<std::unique_ptr<Output>> outputs;
  std::vector<std::unique_ptr<HoleSplits>> games;
  std::vector<CourseRecord> courses(static_cast<std::size_t>(c.games));
  for (int g = 0; g < c.games; ++g) {
    outputs.push_back(std::make_unique<Output>());
    // Each game has its own SplitsFolder on the same path, so one game can learn of another's
    // bests only through the file.
    games.push_back(std::make_unique<HoleSplits>(outputs.back()->file, SplitsFolder(folder.path)));
    courses[static_cast<std::size_t>(g)].length = 6;
  }
  for (const Step& step : c.steps) {
    CourseRecord& course = courses[static_cast<std::size_t>(step.game)];
    // The number is taken before the hole is added, so the first is 0+1=1. The forfeit flag comes
    // before the expired one; swapping them would still compile.
    course.holes.push_back(HoleResult{static_cast<int>(course.holes.size()) + 1, step.maze, clockText(step.seconds),
                                      step.end == End::Forfeit, step.end == End::Expired});
    games[static_cast<std::size_t>(step.game)]->holeEnded(course);
  }
  for (int g = 0; g < c.games; ++g) {
    EXPECT_EQ(linesOf(outputs[static_cast<std::size_t>(g)]->text()), c.lines[static_cast<std::size_t>(g)])
        << "game " << g;
  }
  EXPECT_EQ(read(folder.path / kSplitsFile), c.fileAfter);
  // Held in memory by the game that ended the last hole, the bests are the ones written.
  EXPECT_EQ(games[static_cast<std::size_t>(c.steps.back().game)]->bests(), SplitsFolder(folder.path).read());
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Courses, HoleSplitsTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a folder (as --verify runs) the same lines come, and nothing is written.
TEST(HoleSplits, InMemoryGivesTheSameLinesAndWritesNothing) {
  // A copy, since the vector that cases() returns is gone after this statement. The index relies
  // on the win into an empty folder staying first in the list.
  const SplitsCase won = cases()[0];
  const Output out;
  HoleSplits splits(out.file, std::nullopt);
  CourseRecord course;
  course.length = 6;
  for (const Step& step : won.steps) {
    course.holes.push_back(HoleResult{static_cast<int>(course.holes.size()) + 1, step.maze, clockText(step.seconds)});
    splits.holeEnded(course);
  }
  EXPECT_EQ(linesOf(out.text()), won.lines[0]);
  // There is no file to read here, so the table in memory is turned into file text and compared
  // with what the same course would have written.
  EXPECT_EQ(fileOf(splitsLines(splits.bests())), won.fileAfter);
}

// A damaged file is never written over: the splits go on in memory.
TEST(HoleSplits, ADamagedFileIsLeftAlone) {
  const TempFolder folder;
  // The first line is right; the damage is maze 13, beyond the highest maze, 12.
  const std::string damaged = "quibroll splits 1\r\nmaze 13 20\r\n";
  std::ofstream(folder.path / kSplitsFile, std::ios::binary) << damaged;
  // Shows first that this text really is refused, so the checks below are about a damaged file and
  // not a readable one.
  EXPECT_THROW(SplitsFolder(folder.path).read(), FatalError);
  const Output out;
  HoleSplits splits(out.file, SplitsFolder(folder.path));
  CourseRecord course;
  course.length = 6;
  course.holes.push_back(HoleResult{1, 3, "0:00:30"});
  splits.holeEnded(course);
  EXPECT_EQ(read(folder.path / kSplitsFile), damaged);
  // The hole of 0:00:30 is still kept as maze 3's best in memory, although the file was left as it
  // was.
  EXPECT_EQ(splits.bests().bestHoles.at(3), 30);
}

// A text and the whole message expected for it, with its line number counted from 1.
struct BadFile {
  const char* text;
  const char* error;
};

TEST(SplitsFile, ReadsWhatItWritesAndRefusesTheRest) {
  SplitsTable table;
  table.bestHoles = {{1, 20}, {12, 480}};
  // The key is the number of holes, and each pair is a maze and its seconds in order of play.
  // Twelve holes cover the longer of the two course lengths, the one the table test does not play.
  table.bestCourses[12] = {{1, 20}, {2, 3}, {3, 4}, {4, 5},  {5, 6},  {6, 7},
                           {7, 8},  {8, 9}, {9, 1}, {10, 2}, {11, 3}, {12, 480}};
  const ParsedSplits again = parseSplits(splitsLines(table));
  EXPECT_EQ(again.error, std::nullopt);
  EXPECT_EQ(again.table, table);
  for (const BadFile& bad : {
           BadFile{"quibroll splits 2", "line 1: the file does not begin with \"quibroll splits 1\""},
           BadFile{"quibroll splits 1\nmaze 0 20",
                   "line 2: a maze line is \"maze MAZE SECONDS\", the maze from 1 to 12"},
           BadFile{"quibroll splits 1\nmaze 2 20\nmaze 2 21", "line 3: maze 2 comes twice"},
           BadFile{"quibroll splits 1\ncourse 6 1:2",
                   "line 2: a course line is \"course 6|12\" and that many MAZE:SECONDS"},
           BadFile{"quibroll splits 1\ncourse 7 1:1 1:1 1:1 1:1 1:1 1:1 1:1",
                   "line 2: a course line is \"course 6|12\" and that many MAZE:SECONDS"},
           BadFile{"quibroll splits 1\ncourse 6 1:1 1:1 1:1 1:1 1:1 1-1", "line 2: a hole is MAZE:SECONDS, not 1-1"},
           BadFile{"quibroll splits 1\nbest 6", "line 2: unknown line \"best\""},
       }) {
    const ParsedSplits parsed = parseSplits(linesOf(bad.text));
    EXPECT_EQ(parsed.error, bad.error) << bad.text;
    EXPECT_EQ(parsed.table, SplitsTable{}) << bad.text;
  }
}

// 1:02:03 is 3600+120+3=3723. The refused texts have a one-digit minute, a minute of 60 and no
// hours.
TEST(SplitsFile, ClockSecondsTakesTheGamesTimesOnly) {
  EXPECT_EQ(clockSeconds("0:08:00"), 480);
  EXPECT_EQ(clockSeconds("1:02:03"), 3723);
  EXPECT_EQ(clockSeconds("0:8:00"), std::nullopt);
  EXPECT_EQ(clockSeconds("0:60:00"), std::nullopt);
  EXPECT_EQ(clockSeconds("08:00"), std::nullopt);
}

}  // namespace
}  // namespace quib
