// --practice headless: the hole played with the script's keys, counted from
// its start, on copies of the data folder's files, which stay as they were;
// and a practice's recording, which --verify calls a practice.
#include <map>
#include <ostream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"
#include "support/folder_listing.h"

namespace quib::testing {
namespace {

const std::regex kPracticeLine(
    R"(practice maze=(\d+) key=([EDSF]) outcome=(won|time-up|forfeited|quit|ended) time=(\d:\d\d) frames=(\d+) digest=[0-9a-f]{64}\n)");

constexpr const char* kKeys = "at 0.5\nkey E\nat 2\nkey S\nat 3.25\nkey D\n";

struct FolderCase {
  const char* name;
  std::map<std::string, std::string> files;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class PracticeFolders : public ::testing::TestWithParam<FolderCase> {};

// The game writes QUIBSPED.DAT when it finds none and TEMPQUIB.DAT at a new
// game: in a practice it writes them into its own copies only.
TEST_P(PracticeFolders, AreReadAndNeverWritten) {
  const FolderCase& c = GetParam();
  ProgramRun run;
  for (const auto& [name, bytes] : c.files) run.write(name, bytes);
  run.write("keys.script", std::string(kKeys) + "at 4\nkey N\nat 5\nkey E\n");
  const auto before = whatIsIn(run.directory());
  const ProgramRun::Outcome ran = run.run("--headless --practice 12,S --script keys.script");
  EXPECT_EQ(ran.status, 0) << ran.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(ran.out, m, kPracticeLine)) << ran.out;
  EXPECT_EQ(m[1], "12");
  EXPECT_EQ(m[2], "S");
  EXPECT_EQ(whatIsIn(run.directory()), before);
}

INSTANTIATE_TEST_SUITE_P(DataFolders, PracticeFolders,
                         ::testing::Values(FolderCase{"empty", {}},
                                           FolderCase{"allFour",
                                                      {{"QUIBSPED.DAT", " 1500 \r\n"},
                                                       {"QUIBFLKR.DAT", "SNOW\r\n"},
                                                       {"TEMPQUIB.DAT", " 1 \r\n"},
                                                       {"QUIBROLL.DAT", "ABC\r\n0:40:00\r\n 6 \r\n"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same keys give the same line; the player's speed, read from the
// copies, gives its own pace; the script's times count from the hole's start
// whatever its clock line says.
TEST(PracticeCommand, RepeatsAndTakesThePlayersSpeed) {
  ProgramRun run;
  run.write("keys.script", kKeys);
  const ProgramRun::Outcome first = run.run("--headless --practice 6,F --script keys.script");
  const ProgramRun::Outcome again = run.run("--headless --practice 6,F --script keys.script --clock 07:59:58");
  EXPECT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(std::regex_match(first.out, kPracticeLine)) << first.out;
  EXPECT_EQ(again.out, first.out);

  run.write("QUIBSPED.DAT", " 9000 \r\n");
  const ProgramRun::Outcome slow = run.run("--headless --practice 6,F --script keys.script");
  std::smatch fast, slowed;
  ASSERT_TRUE(std::regex_match(first.out, fast, kPracticeLine));
  ASSERT_TRUE(std::regex_match(slow.out, slowed, kPracticeLine)) << slow.out;
  EXPECT_EQ(slowed[5], fast[5]) << "the frames are the same frames";
  EXPECT_NE(slowed[4], fast[4]) << "a speed count of 9000 plays them more slowly";
}

// A practice's recording plays its own hole headless, and --verify and the
// league call it a practice.
TEST(PracticeCommand, ARecordingOfAPracticeIsAPractice) {
  ProgramRun run;
  run.write("practice.txt", "# quibroll 1.0.0\npractice 6,F\n" + std::string(kKeys));
  run.write("keys.script", kKeys);
  const ProgramRun::Outcome played = run.run("--headless --script practice.txt");
  EXPECT_EQ(played.out, run.run("--headless --practice 6,F --script keys.script").out);
  ASSERT_TRUE(std::regex_match(played.out, kPracticeLine)) << played.out;

  const ProgramRun::Outcome verified = run.run("--verify practice.txt");
  EXPECT_EQ(verified.status, 1);
  EXPECT_NE(verified.out.find(": practice (a practice of maze 6, start key F, not a course)"), std::string::npos)
      << verified.out;
  const ProgramRun::Outcome json = run.run("--verify practice.txt --json");
  EXPECT_NE(json.out.find(R"("result":"practice")"), std::string::npos) << json.out;
}

TEST(PracticeCommand, RefusesWhatIsNoPracticeHole) {
  ProgramRun run;
  run.write("keys.script", kKeys);
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--headless --practice 0 --script keys.script", "--practice takes a maze from 1 to 12"},
      {"--headless --practice 13,F --script keys.script", "--practice takes a maze from 1 to 12"},
      {"--headless --practice 6,Q --script keys.script", "not '6,Q'"},
      {"--headless --practice 6,F --splits --script keys.script", "--practice plays one maze by itself"},
      {"--practice 6 --replay keys.script", "--practice plays one maze by itself"},
      {"--headless --practice 6 --wav out.wav --script keys.script", "--practice plays one maze by itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun::Outcome ran = run.run(c.arguments);
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
  }
}

}  // namespace
}  // namespace quib::testing
