// --ghost on the headless runner: a line a hole against the ghost, from a
// file, from the best recording of the folder or from the par lines, and the
// game's files and output the same with the ghost or without.
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "support/folder_listing.h"
#include "support/forfeited_course.h"

namespace quib::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string demo(const char* name) { return readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "demos" / name); }

struct GhostCase {
  const char* name;
  std::string script;
  const char* ghost;      // --ghost's value
  std::size_t holes;      // the course's holes
  const char* firstLine;  // the first hole's line against the ghost
};

void PrintTo(const GhostCase& c, std::ostream* out) { *out << c.name; }

class GhostCommand : public ::testing::TestWithParam<GhostCase> {};

TEST_P(GhostCommand, SaysEachHoleAgainstTheGhostAndChangesNothingOfTheGame) {
  const GhostCase& c = GetParam();
  ProgramRun program;
  program.write("run.txt", c.script);
  program.write("ghost.txt", demo("twelve_holes.script"));
  const ProgramRun::Outcome plain = program.run("--headless --script run.txt --data-dir plain");
  const ProgramRun::Outcome raced =
      program.run("--headless --script run.txt --data-dir raced --ghost " + std::string(c.ghost));
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(raced.status, 0) << raced.err;
  EXPECT_EQ(raced.err, plain.err);
  EXPECT_EQ(whatIsIn(program.directory() / "raced"), whatIsIn(program.directory() / "plain"));
  const std::vector<std::string> lines = linesOf(raced.out);
  ASSERT_EQ(lines.size(), c.holes) << raced.out;
  EXPECT_EQ(lines[0], c.firstLine);
  const std::regex line(R"(ghost hole=\d+ maze=\d+ time=\d+ ghost_time=(\d+|-) ghost_end=(in|expired|forfeit|-) )"
                        R"(result=((ahead|behind|level) by=\d+|none by=-))");
  for (const std::string& each : lines) EXPECT_TRUE(std::regex_match(each, line)) << each;
}

INSTANTIATE_TEST_SUITE_P(
    Ghosts, GhostCommand,
    ::testing::Values(GhostCase{"six_holes_against_par", demo("six_holes.script"), "par", 6,
                                "ghost hole=1 maze=1 time=17 ghost_time=17 ghost_end=in result=level by=0"},
                      GhostCase{"six_holes_against_a_file", demo("six_holes.script"), "ghost.txt", 6,
                                "ghost hole=1 maze=1 time=17 ghost_time=39 ghost_end=in result=ahead by=22"},
                      // A forfeited hole is behind one whose ball went in, however quick.
                      GhostCase{"a_forfeited_course_is_behind", forfeitedCourse(), "ghost.txt", 6,
                                "ghost hole=1 maze=1 time=5 ghost_time=39 ghost_end=in result=behind by=34"}),
    [](const auto& info) { return std::string(info.param.name); });

// --ghost best races the fastest whole course the recordings folder kept.
TEST(GhostBest, RacesTheFastestBestRecordingOfTheFolder) {
  ProgramRun program;
  program.write("run.txt", demo("six_holes.script"));
  fs::create_directories(program.directory() / "d/recordings");
  program.write("d/recordings/2026-01-01-100000-best.txt", demo("twelve_holes.script"));
  program.write("d/recordings/2026-01-02-100000-best.txt", demo("six_holes.script"));
  const ProgramRun::Outcome best = program.run("--headless --script run.txt --data-dir d --ghost best");
  ASSERT_EQ(best.status, 0) << best.err;
  // The six holes' own course is the faster of the two: level at every hole.
  for (const std::string& line : linesOf(best.out))
    EXPECT_NE(line.find("result=level by=0"), std::string::npos) << line;
  EXPECT_EQ(linesOf(best.out).size(), 6u);
}

TEST(GhostBest, WithoutAGhostTheRunDoesNotStart) {
  ProgramRun program;
  program.write("run.txt", demo("six_holes.script"));
  program.write("notes.txt", "hello\n");
  const std::map<std::string, std::string> refusals{
      {"best", "holds no recording of a whole course that entered the best scores"},
      {"missing.txt", "missing.txt"},
      {"notes.txt", "notes.txt"},
  };
  for (const auto& [ghost, why] : refusals) {
    const ProgramRun::Outcome refused = program.run("--headless --script run.txt --data-dir d --ghost " + ghost);
    EXPECT_EQ(refused.status, 1) << ghost;
    EXPECT_NE(refused.err.find(why), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "") << ghost;
  }
}

}  // namespace
}  // namespace quib::testing
