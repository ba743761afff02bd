#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "league_support.h"

namespace quib::league {
namespace {

// The committed reference recordings replay with this build to the final
// states they were accepted with: a change that would desync the runs on the
// tables fails here.
TEST(Versioning, ReferenceRecordingsReplayToTheirFinalStates) {
  const std::filesystem::path folder = std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference";
  std::ifstream list(folder / "final-states");
  ASSERT_TRUE(list) << "no list of final states";
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("league-ref-" + randomHex(6));
  std::filesystem::create_directories(scratch);
  int checked = 0;
  std::string name, result, course, total, digest;
  while (list >> name >> result >> course >> total >> digest) {
    std::ifstream in(folder / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    const CheckedRecording league = checkLeagueRecording(text.str());
    ASSERT_TRUE(league.recording) << name << ": " << league.problem;
    EXPECT_EQ(league.recording->canonical, text.str()) << name << " is kept in its canonical form";

    const VerifierLimits limits;
    const VerifierRun run =
        runVerifier(Verifier{testing::verifierProgram(), verifyArguments(limits), false}, text.str(), limits, scratch);
    const auto answer = parseJson(run.answer.substr(0, run.answer.find('\n')));
    ASSERT_TRUE(answer) << name << ": " << run.answer << run.errors;
    EXPECT_EQ((*answer)["result"].text(), result) << name;
    EXPECT_EQ(std::to_string(static_cast<int>((*answer)["course"].number())), course) << name;
    EXPECT_EQ((*answer)["total"].text(), total) << name;
    EXPECT_EQ((*answer)["finalDigest"].text(), digest) << name << " no longer ends where it did";
    ++checked;
  }
  std::filesystem::remove_all(scratch);
  EXPECT_EQ(checked, 3);
}

}  // namespace
}  // namespace quib::league
