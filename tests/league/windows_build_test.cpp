#include <cstdlib>

#include <gtest/gtest.h>

#include "league/admission.h"
#include "league/verdict.h"
#include "league/wine_prefix.h"
#include "league/worker.h"
#include "league_support.h"

namespace quib::league {
namespace {

// The Windows build where tools/windows.sh leaves it; CI's Windows phase
// builds it before this suite runs, and says so by QUIBROLL_REQUIRE_WINDOWS_BUILD.
const std::filesystem::path kWindowsBuild =
    std::filesystem::path(QUIBROLL_SOURCE_DIR) / "build/windows/quibroll-headless.exe";

// The Linux build and the Windows build under Wine, in a prefix made here,
// both admitted by the reference archive, give each run the same verdict
// and the same answer to its last byte: the game is the same on either
// system and compiler.
TEST(WindowsBuild, IsAdmittedUnderWineBesideTheLinuxBuildAndJudgesEachRunAlike) {
  const bool required = std::getenv("QUIBROLL_REQUIRE_WINDOWS_BUILD") != nullptr;
  for (const auto& [needed, what] : {std::pair{kWindowsBuild, "the Windows build (bash tools/windows.sh)"},
                                     std::pair{std::filesystem::path(kWine), "Wine"}}) {
    if (std::filesystem::exists(needed)) continue;
    if (required) FAIL() << needed << " is missing: " << what;
    GTEST_SKIP() << "no " << what << " at " << needed;
  }
  testing::TestFolder folder;
  const std::filesystem::path prefix = folder.path() / "wine";
  ASSERT_EQ(prepareWinePrefix(prefix), "");

  const VerifierLimits limits = testing::unreachedLimits();
  const bool sandbox = sandboxWorks();  // where it does, the prefix is read-only to the verifiers
  const FoundVerifiers found = findVerifiers(
      {testing::verifierProgram(), std::string(kWineBuild) + kWindowsBuild.string()}, sandbox, limits, prefix);
  ASSERT_EQ(found.error, "");
  ASSERT_EQ(found.verifiers.count(testing::kBuild), 2u) << "both builds name themselves " << testing::kBuild;
  const ReferenceArchive archive =
      readReferenceArchive(std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference");
  ASSERT_EQ(archive.problem, "");
  EXPECT_EQ(refusedBuilds(found.verifiers, archive, limits, folder.path()), std::vector<std::string>{});

  // A course finished, one cut short, and no recording at all.
  const std::string& finished = archive.recordings.front().recording;
  const std::vector<std::pair<std::string, bool>> cases{
      {finished, true}, {finished.substr(0, finished.size() / 2), false}, {"not a recording\n", false}};
  for (const auto& [recording, verified] : cases) {
    Job job;
    job.runId = 1;
    job.recording = recording;
    job.version = testing::kBuild;
    std::vector<Judgement> judgements;
    for (const auto& [version, verifier] : found.verifiers)
      judgements.push_back(judge(job, runVerifier(verifier, recording, limits, folder.path())));
    const Judgement& onLinux = judgements[0];
    const Judgement& onWindows = judgements[1];
    ASSERT_TRUE(onLinux.verdict && onWindows.verdict) << onLinux.fault << " / " << onWindows.fault;
    EXPECT_EQ(onLinux.verdict->verified, verified) << onLinux.verdict->reason;
    EXPECT_EQ(onWindows.verdict->verified, verified) << onWindows.verdict->reason;
    EXPECT_EQ(onWindows.verdict->reason, onLinux.verdict->reason);
    EXPECT_EQ(onWindows.verdict->resultJson, onLinux.verdict->resultJson);
  }
}

}  // namespace
}  // namespace quib::league
