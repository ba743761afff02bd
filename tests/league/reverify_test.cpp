/*
 * Checks what happens when archived runs are verified again by another build. The fixture fills a
 * new database with runs that the real build has judged, and can write a shell script that passes
 * for a build with one altered answer. One test calls the library directly: it re-verifies, writes
 * the report, reads it back and applies it. Another takes the same path through the league
 * program, with the test's own storage reading the results from the same database. Between them a
 * plain test feeds malformed reports to the reader.
 */
#include "league/reverify.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "league/reference_archive.h"
#include "league/verdict.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;

const std::filesystem::path kReference = std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference";
// Ties three places together: the course SetUp submits, the search that finds its run id, and the
// line the script greps for. No reference recording may have this clock, or more than one verdict
// would change. The other course differs from it by a hundredth of a second, so a loose match
// would catch both.
constexpr const char* kForgedClock = "08:00:00.02";

// An archive of runs verified by the build itself: the reference
// recordings, and two courses that need no player, one of which the forged
// build below answers for otherwise.
class Reverification : public ::testing::TestWithParam<std::string> {
 protected:
  // Builds the archive in two passes: each recording is checked, given a ticket and queued, then
  // the queue is drained with the real build. The verdicts stored here are the "before" side of
  // each later comparison. A failed ASSERT leaves SetUp at once, and the test body is then not
  // run.
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    fresh = std::make_unique<FreshDatabase>(GetParam());
    db = fresh->open();
    storage = std::make_unique<Storage>(*db);
    storage->createSchema();
    const ReferenceArchive archive = readReferenceArchive(kReference);
    ASSERT_EQ(archive.problem, "");
    std::vector<std::string> recordings;
    for (const ReferenceRecording& r : archive.recordings) recordings.push_back(r.recording);
    recordings.push_back(testing::expiringCourse("08:00:00.01"));
    recordings.push_back(testing::expiringCourse(kForgedClock));
    for (const std::string& text : recordings) {
      const CheckedRecording checked = checkLeagueRecording(text);
      ASSERT_TRUE(checked.recording) << checked.problem;
      const std::string ticket = randomHex(8);
      storage->addTicket(Ticket{ticket, checked.recording->clock / 10'000'000, 1000, 0});
      const Submitted s = storage->submit(Submission{*checked.recording, ticket, "", "", "claim", "a", 2000}, 100);
      ASSERT_EQ(s.outcome, Submitted::Outcome::Queued) << s.problem;
      // The script matches the same text as a whole line, so the run remembered here is the one
      // whose total it alters.
      if (text.find(std::string("clock ") + kForgedClock) != std::string::npos) forgedRun = s.id;
    }
    const Verifier itself{testing::verifierProgram(), verifyArguments(limits), false};
    // Ends when there is no job left to claim. Each verdict must be stored under the job that was
    // claimed, before the next claim.
    while (const auto job = storage->claimJob(3000, 1'000'000, 3, randomHex(8))) {
      const Judgement judged = judge(*job, runVerifier(itself, job->recording, limits, folder.path()));
      ASSERT_TRUE(judged.verdict) << judged.fault;
      ASSERT_TRUE(storage->finishJob(*job, *judged.verdict, 3000));
    }
    ASSERT_GT(forgedRun, 0);
    keptTotal = storage->status(forgedRun)->totalSeconds;
  }

  // The build in front of a script that calls itself 1.0.0-forged, answers
  // a total of one second for the course that starts at `clock`, and notes
  // the nice value and scheduling policy each of its verifications runs with.
  std::filesystem::path forger(const std::string& clock = kForgedClock) const {
    // The first two characters of the clock keep scripts apart: "08:00:00.02" gives
    // forged-quibroll-08 and "21:04:59.87" gives forged-quibroll-21. Two clocks with the same hour
    // would overwrite each other.
    std::filesystem::path script = folder.path() / ("forged-quibroll-" + clock.substr(0, 2));
    // The --version answer exits before anything is noted, so only verifications add a line to the
    // priorities file. Here /proc/self is the cut process, which inherits its nice value and
    // policy from the script. Standard input is saved first because it is needed twice, by grep
    // and by the real build; the name is relative, so verifications running at once need separate
    // working directories. In the altered branch the exit status is that of sed, not of the build.
    // The stream is a temporary, closed at the end of this statement, before the script can be
    // run.
    std::ofstream(script) << "#!/bin/sh\n"
                             "real='"
                          << testing::verifierProgram()
                          << "'\n"
                             "if [ \"$1\" = --version ]; then echo 'quibroll 1.0.0-forged'; exit 0; fi\n"
                             "cut -d' ' -f19,41 /proc/self/stat >>'"
                          << priorities().string()
                          << "'\n"
                             "cat >recording\n"
                             "if grep -qxF 'clock "
                          << clock
                          << "' recording; then\n"
                             "  \"$real\" \"$@\" <recording | sed 's/\"total\":\"[0-9:]*\"/\"total\":\"0:00:01\"/'\n"
                             "else\n"
                             "  \"$real\" \"$@\" <recording\n"
                             "fi\n";
    // A newly written file is not executable, and the script is started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }
  std::filesystem::path priorities() const { return folder.path() / "priorities"; }

  testing::TestFolder folder;
  // The verifications' limits are not what is tested here.
  const VerifierLimits limits = testing::unreachedLimits();
  // Order matters: members are destroyed from the last to the first, so the storage goes before
  // the connection it uses, the connection before its database, and the folder above after them.
  std::unique_ptr<FreshDatabase> fresh;
  std::unique_ptr<Database> db;
  std::unique_ptr<Storage> storage;
  // Zero until SetUp finds the run, which it asserts before any test uses the id.
  std::int64_t forgedRun = 0;
  int keptTotal = 0;
};

// The real build goes first as a control: it must agree with itself, so that the one change found
// afterwards can be put down to the script.
TEST_P(Reverification, AForgedBuildChangesOneVerdictAndTheBoardsOnlyWhenApplied) {
  const int jobs = 2;
  const ReverifyReport same =
      reverifyArchive(*db, testing::kBuild, Verifier{testing::verifierProgram(), verifyArguments(limits), false},
                      limits, folder.path(), jobs);
  // SetUp adds two courses to the reference recordings, so the archive holds three. Adding one
  // there changes this count, and those expected further down.
  EXPECT_EQ(same.runs, 5);
  EXPECT_EQ(same.changes.size(), 0u) << reportSummary(same);
  EXPECT_EQ(same.faults, std::vector<std::string>{});

  const ReverifyReport forged = reverifyArchive(*db, "1.0.0-forged", Verifier{forger(), verifyArguments(limits), false},
                                                limits, folder.path(), jobs);
  EXPECT_EQ(forged.runs, 5);
  ASSERT_EQ(forged.changes.size(), 1u) << reportSummary(forged);
  const VerdictChange& change = forged.changes[0];
  EXPECT_EQ(change.runId, forgedRun);
  EXPECT_EQ(change.before.totalSeconds, keptTotal);
  EXPECT_TRUE(change.after.verified);
  EXPECT_EQ(change.after.totalSeconds, 1);
  EXPECT_EQ(change.after.finalDigest, change.before.finalDigest) << "only the total was forged";
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(reportSummary(forged).rfind("run " + std::to_string(forgedRun) + ": verified, 6 holes in ", 0), 0u)
      << reportSummary(forged);
  EXPECT_NE(reportSummary(forged).find("; build 1.0.0-forged would make it verified, 6 holes in 0:00:01"),
            std::string::npos);
  EXPECT_EQ(storage->status(forgedRun)->totalSeconds, keptTotal) << "nothing changes before an operator says so";

  // Written and read back, then applied: once.
  const ReadReport read = readReportFile(reportFile(forged));
  ASSERT_TRUE(read.report) << read.problem;
  // Writing the parsed report again must give the same text, which shows that nothing was lost in
  // reading it.
  EXPECT_EQ(reportFile(*read.report), reportFile(forged));
  const Applied applied = applyReverify(*db, *read.report, 5000);
  EXPECT_EQ(applied.changed, 1);
  EXPECT_EQ(applied.left, std::vector<std::string>{});
  const auto now = storage->status(forgedRun);
  EXPECT_EQ(now->totalSeconds, 1);
  EXPECT_EQ(now->rank, 1);
  EXPECT_EQ(storage->board(6, false, 0, 50).entries.at(0).id, forgedRun);
  // The report's "before" total is keptTotal, but the run now holds one second. A change is
  // applied only while the stored verdict is still the one the report found, so a second try
  // leaves the run alone and says so.
  const Applied again = applyReverify(*db, *read.report, 6000);
  EXPECT_EQ(again.changed, 0);
  EXPECT_EQ(again.left, std::vector<std::string>{"run " + std::to_string(forgedRun) +
                                                 " no longer has the verdict the report found"});
}

TEST(ReverifyReport, AFileThatIsNoReportIsRefusedLineByLine) {
  const std::string head = R"({"reverify":"1.0.1","runs":3})";
  // A fragment without its outer braces, to be spliced into the lines below.
  const std::string before = R"("before":{"status":"verified","totalSeconds":5})";
  struct Case {
    std::string text;
    std::string problem;
  };
  const std::vector<Case> cases{
      {"", "the report is empty"},
      {"not json\n", "line 1: not a line of a re-verification report"},
      {R"({"runs":3})", "line 1: the report does not begin by naming its build"},
      {head + "\n{\"run\":2," + before + R"(,"after":{"status":"maybe"}})",
       "line 2: a verdict is verified or rejected"},
      {head + "\n{\"run\":2," + before + "}", "line 2: neither a change of verdict nor a fault"},
      {head + "\n[1]", "line 2: not a line of a re-verification report"},
  };
  for (const Case& c : cases) {
    const ReadReport read = readReportFile(c.text);
    EXPECT_FALSE(read.report) << c.text;
    EXPECT_EQ(read.problem, c.problem) << c.text;
  }
  // A fault is a valid line by itself, with no run or verdicts beside it.
  const ReadReport fine = readReportFile(head + "\n{\"fault\":\"run 4: the verifier ran past its time\"}\n");
  ASSERT_TRUE(fine.report) << fine.problem;
  EXPECT_EQ(fine.report->build, "1.0.1");
  EXPECT_EQ(fine.report->runs, 3);
  EXPECT_EQ(fine.report->faults, std::vector<std::string>{"run 4: the verifier ran past its time"});
}

// quibroll-league itself, to its exit.
VerifierRun league(std::vector<std::string> arguments, const std::filesystem::path& scratch) {
  VerifierLimits limits = testing::unreachedLimits();
  limits.addressSpace = 0;
  // Uses the runner that starts verifications, which hands back the exit status, output and error
  // text together. The empty string stands where a verification passes its recording.
  return runVerifier(Verifier{QUIBROLL_LEAGUE_BINARY, std::move(arguments), false}, "", limits, scratch);
}

// The steps depend on each other: the report written by the first call is applied by the second,
// and the stored total is read after each to show which of them changed it.
TEST_P(Reverification, TheLeagueReverifiesAtIdlePriorityAndAppliesOnlyWhenTold) {
  const std::string report = (folder.path() / "report.jsonl").string();
  // A third of the time a test may take, so that one stuck verification reaches its limit before
  // the whole test is ended.
  const std::vector<std::string> common{"--database",
                                        fresh->where(),
                                        "--no-sandbox",
                                        "--reference",
                                        testing::quickReference(folder.path()).string(),
                                        "--verify-seconds",
                                        std::to_string(testing::kTestSeconds / 3)};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  const VerifierRun found =
      league(with({"--reverify", forger().string(), "--report", report, "--workers", "2"}), folder.path());
  ASSERT_EQ(found.ending, VerifierRun::Ending::Exited) << found.errors;
  ASSERT_EQ(found.status, 0) << found.errors;
  EXPECT_NE(found.answer.find("run " + std::to_string(forgedRun) + ": verified"), std::string::npos) << found.answer;
  EXPECT_NE(found.answer.find("5 runs verified again with build 1.0.0-forged"), std::string::npos) << found.answer;
  EXPECT_NE(found.answer.find("1 verdicts would change"), std::string::npos) << found.answer;
  EXPECT_EQ(storage->status(forgedRun)->totalSeconds, keptTotal);

  // Each verification, and the build's admission, ran at nice 19 under SCHED_IDLE (5).
  std::ifstream noted(priorities());
  // Declared outside the loop because the count matters too: with a missing or empty file the loop
  // would compare nothing and pass. It is read before the last call below, whose script appends to
  // the same file.
  int lines = 0;
  for (std::string line; std::getline(noted, line); ++lines) EXPECT_EQ(line, "19 5");
  EXPECT_EQ(lines, 6) << "one replay of the reference recording, five runs";

  const VerifierRun applied = league(with({"--apply-reverify", report}), folder.path());
  EXPECT_EQ(applied.status, 0) << applied.errors;
  EXPECT_NE(applied.answer.find("1 verdicts changed to those of build 1.0.0-forged"), std::string::npos)
      << applied.answer;
  EXPECT_EQ(storage->status(forgedRun)->totalSeconds, 1);

  struct Refusal {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The report already exists by now, so the second and third cases are refused for their
  // combination of options and not for a missing file.
  const std::vector<Refusal> refusals{
      {{"--reverify", forger().string()}, "--reverify needs --report FILE to write what it finds"},
      {{"--report", report}, "--report goes with --reverify"},
      {{"--apply-reverify", report, "--reverify", forger().string(), "--report", report}, "two steps"},
      {{"--apply-reverify", report + ".gone"}, "cannot read the report " + report + ".gone"},
  };
  for (const Refusal& r : refusals) {
    const VerifierRun refused = league(with(r.arguments), folder.path());
    EXPECT_NE(refused.status, 0) << r.error;
    EXPECT_NE(refused.errors.find(r.error), std::string::npos) << refused.errors;
  }

  // A build that does not replay the reference recording is not admitted,
  // and re-verifies nothing.
  const std::string unadmitted = (folder.path() / "unadmitted.jsonl").string();
  // This clock is the one in the reference recording, so the altered total shows up in the
  // admission replay, before any archived run is reached.
  const VerifierRun refused =
      league(with({"--reverify", forger("21:04:59.87").string(), "--report", unadmitted}), folder.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("six-steered.txt replays to total 0:00:01 instead of 0:28:27"), std::string::npos)
      << refused.errors;
  EXPECT_NE(refused.errors.find("Nothing is re-verified"), std::string::npos) << refused.errors;
  // A refused build must not leave even an empty report that could later be taken for a finding of
  // no changes.
  EXPECT_FALSE(std::filesystem::exists(unadmitted));
}

// Runs both fixture tests once for each kind of database; the kind is the string that SetUp reads
// with GetParam.
INSTANTIATE_TEST_SUITE_P(Databases, Reverification, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
