#include <gtest/gtest.h>

#include "league/reference_archive.h"
#include "league_support.h"

namespace quib::league {
namespace {

// The committed reference recordings replay with this build to the final
// states they were accepted with: a change that would desync the runs on the
// tables fails here (and the league would refuse the build).
TEST(Versioning, ReferenceRecordingsReplayToTheirFinalStates) {
  const ReferenceArchive archive =
      readReferenceArchive(std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference");
  ASSERT_TRUE(archive.problem.empty()) << archive.problem;
  const testing::TestFolder scratch;
  for (const ReferenceRecording& reference : archive.recordings) {
    const std::string& name = reference.name;
    const CheckedRecording league = checkLeagueRecording(reference.recording);
    ASSERT_TRUE(league.recording) << name << ": " << league.problem;
    EXPECT_EQ(league.recording->canonical, reference.recording) << name << " is kept in its canonical form";

    const VerifierLimits limits = testing::unreachedLimits();
    const VerifierRun run = runVerifier(Verifier{testing::verifierProgram(), verifyArguments(limits), false},
                                        reference.recording, limits, scratch.path());
    const auto answer = parseJson(run.answer.substr(0, run.answer.find('\n')));
    ASSERT_TRUE(answer) << name << ": " << run.answer << run.errors;
    EXPECT_EQ((*answer)["result"].text(), reference.result) << name;
    EXPECT_EQ(static_cast<int>((*answer)["course"].number()), reference.course) << name;
    EXPECT_EQ((*answer)["total"].text(), reference.total) << name;
    EXPECT_EQ((*answer)["finalDigest"].text(), reference.finalDigest) << name << " no longer ends where it did";
  }
  EXPECT_EQ(archive.recordings.size(), 3u);
}

}  // namespace
}  // namespace quib::league
