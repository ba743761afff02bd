// --splits on real courses: a line a hole that follows the game's own hole
// times, the bests kept beside the game's files, and the game's files, output
// and final state the same with the splits on or off.
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "race/splits_table.h"
#include "support/folder_listing.h"
#include "support/forfeited_course.h"

namespace quib::testing {
namespace {

namespace fs = std::filesystem;

struct Course {
  const char* name;
  std::string script;
  const char* end;  // what each of its holes ended in
};

std::vector<Course> courses() {
  const fs::path source(QUIBROLL_SOURCE_DIR);
  return {
      {"six holes won", readBytes(source / "demos/six_holes.script"), "in"},
      {"twelve holes won", readBytes(source / "demos/twelve_holes.script"), "in"},
      {"six holes expired", readBytes(source / "bench/expiring_course.script"), "expired"},
      {"six holes forfeited", forfeitedCourse(), "forfeit"},
  };
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The holes as --verify --json lists them: "maze=M time=SECONDS" each.
std::vector<std::string> holesOf(const std::string& json) {
  std::vector<std::string> holes;
  const std::regex hole(R"re("hole":(\d+),"maze":(\d+),"time":"(\d+):(\d\d):(\d\d)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), hole); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const int seconds = (std::stoi(m[3]) * 60 + std::stoi(m[4])) * 60 + std::stoi(m[5]);
    holes.push_back("hole=" + m[1].str() + " maze=" + m[2].str() + " time=" + std::to_string(seconds));
  }
  return holes;
}

// The same fields of the split lines.
std::vector<std::string> holesOfSplits(const std::vector<std::string>& lines, const char* end) {
  std::vector<std::string> holes;
  const std::regex split(R"(split (hole=\d+ maze=\d+) end=(\w+) (time=\d+) .*)");
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, split)) return {"not a split line: " + line};
    if (m[2] != end) return {"a hole that ended " + m[2].str() + ": " + line};
    holes.push_back(m[1].str() + " " + m[3].str());
  }
  return holes;
}

std::map<std::string, std::string> withoutSplitsFiles(std::map<std::string, std::string> files) {
  files.erase("quibroll-splits.txt");
  files.erase("quibroll-splits.lck");
  return files;
}

std::string splitsFileIn(const std::map<std::string, std::string>& files) {
  const auto found = files.find("quibroll-splits.txt");
  return found == files.end() ? "<none>" : found->second;
}

void PrintTo(const Course& course, std::ostream* out) { *out << course.name; }

class SplitsCommand : public ::testing::TestWithParam<Course> {};

TEST_P(SplitsCommand, FollowsTheGameAndChangesNothingOfIt) {
  const Course& course = GetParam();
  ProgramRun program;
  program.write("run.txt", course.script);
  const ProgramRun::Outcome plain = program.run("--headless --script run.txt --data-dir plain");
  const ProgramRun::Outcome split = program.run("--headless --script run.txt --data-dir split --splits");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(split.err, plain.err);
  const auto plainFiles = whatIsIn(program.directory() / "plain");
  const auto splitFiles = whatIsIn(program.directory() / "split");
  EXPECT_EQ(withoutSplitsFiles(splitFiles), plainFiles);

  // The verification's digest covers the screens, the clock and the files at the end.
  const std::string verify = "--verify run.txt --json --max-emulated-seconds 86400";
  const ProgramRun::Outcome proof = program.run(verify);
  const ProgramRun::Outcome splitProof = program.run(verify + " --splits");
  const std::vector<std::string> lines = linesOf(split.out);
  ASSERT_FALSE(proof.out.empty());
  EXPECT_EQ(splitProof.out, split.out + proof.out) << "--verify's splits start from no bests, as the empty folder did";
  EXPECT_EQ(splitProof.status, proof.status);
  EXPECT_EQ(holesOfSplits(lines, course.end), holesOf(proof.out));
  EXPECT_EQ(lines.size(), holesOf(proof.out).size());

  // Played again on the same folder, each hole meets its own best.
  const ProgramRun::Outcome again = program.run("--headless --script run.txt --data-dir split --splits");
  ASSERT_EQ(again.status, 0) << again.err;
  const std::vector<std::string> againLines = linesOf(again.out);
  ASSERT_EQ(againLines.size(), lines.size());
  for (const std::string& line : againLines) {
    EXPECT_EQ(line.find("new_best=yes"), std::string::npos) << line;
    if (std::string(course.end) == "in") {
      EXPECT_NE(line.find(" delta_maze=+0 "), std::string::npos) << line;
      EXPECT_NE(line.find(" delta_course=+0 pace=even "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(splitsFileIn(whatIsIn(program.directory() / "split")), splitsFileIn(splitFiles));
}

INSTANTIATE_TEST_SUITE_P(Courses, SplitsCommand, ::testing::ValuesIn(courses()), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

// A forfeited hole is no best and neither is its course; an expired one's
// course is (it has no forfeit), its holes are not.
TEST(SplitsFile, KeepsOnlyWhatMayBeABest) {
  const std::vector<Course> all = courses();
  const std::map<std::string, std::string> kept{
      {"six holes forfeited", "quibroll splits 1\r\n"},
      {"six holes expired", "quibroll splits 1\r\ncourse 6 2:480 1:480 10:480 3:480 11:480 4:480\r\n"},
  };
  for (const Course& course : all) {
    if (!kept.contains(course.name)) continue;
    ProgramRun program;
    program.write("run.txt", course.script);
    ASSERT_EQ(program.run("--headless --script run.txt --data-dir d --splits").status, 0);
    const auto files = whatIsIn(program.directory() / "d");
    if (std::string(course.name) == "six holes forfeited") {
      EXPECT_FALSE(files.contains("quibroll-splits.txt")) << "nothing to keep, nothing written";
    } else {
      EXPECT_EQ(files.at("quibroll-splits.txt"), kept.at(course.name));
    }
  }
}

std::vector<std::string> fileLines(const std::string& text) {
  std::vector<std::string> lines = linesOf(text);
  for (std::string& line : lines) {
    if (line.ends_with('\r')) line.pop_back();
  }
  return lines;
}

// Two games playing on one folder at once keep both their bests: the file
// is what each alone would have written, merged.
TEST(SplitsFile, TwoGamesAtOnceOnOneFolderKeepBoth) {
  ProgramRun program;
  program.write("six.txt", readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "demos/six_holes.script"));
  program.write("twelve.txt", readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "demos/twelve_holes.script"));
  SplitsTable merged;
  for (const char* script : {"six.txt", "twelve.txt"}) {
    const std::string alone = std::string("alone-") + script;
    ASSERT_EQ(program.run("--headless --splits --script " + std::string(script) + " --data-dir " + alone).status, 0);
    const ParsedSplits parsed = parseSplits(fileLines(readBytes(program.directory() / alone / "quibroll-splits.txt")));
    ASSERT_EQ(parsed.error, std::nullopt);
    takeIn(merged, parsed.table);
  }
  ASSERT_EQ(merged.bestCourses.size(), 2u);
  // The shell waits for both and fails when either failed; each game writes
  // its bests hole by hole. The first runs in the background from the run's
  // folder, so the second names its paths in full.
  const std::string at = "'" + program.directory().string() + "/";
  const ProgramRun::Outcome both =
      program.run("--headless --splits --script six.txt --data-dir shared >six.out 2>&1 & '" +
                  std::string(QUIBROLL_BINARY) + "' --headless --splits --script " + at + "twelve.txt' --data-dir " +
                  at + "shared' >" + at + "twelve.out' 2>&1; twelve=$?; wait $! && exit $twelve");
  ASSERT_EQ(both.status, 0) << readBytes(program.directory() / "six.out")
                            << readBytes(program.directory() / "twelve.out");
  const ParsedSplits shared = parseSplits(fileLines(readBytes(program.directory() / "shared/quibroll-splits.txt")));
  EXPECT_EQ(shared.error, std::nullopt);
  EXPECT_EQ(shared.table, merged);
}

// --verify reads and writes no splits file, wherever it runs.
TEST(SplitsFile, VerifyLeavesTheFolderAlone) {
  ProgramRun program;
  program.write("run.txt", readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "demos/six_holes.script"));
  program.write("quibroll-splits.txt", "quibroll splits 1\r\nmaze 1 3\r\n");
  const auto before = whatIsIn(program.directory());
  const ProgramRun::Outcome outcome = program.run("--verify run.txt --splits");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.rfind("split hole=1 maze=1 end=in time=17 course_time=17 best_maze=- ", 0), 0u) << outcome.out;
  EXPECT_EQ(whatIsIn(program.directory()), before);
}

}  // namespace
}  // namespace quib::testing
