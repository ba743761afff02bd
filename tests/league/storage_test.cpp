/*
 * Checks the life of a run in Storage on each kind of database: a ticket is added, a recording is
 * submitted on it, a worker claims the job under a lease, and a verdict finishes it and may put it
 * on a board. The fixture's helpers carry out these steps, and the tests vary one at a time. Times
 * are plain millisecond numbers passed in, so leases and tickets run out without waiting. One test
 * puts the real verifier in place of handmade verdicts, and another submits from two threads.
 */
#include "league/storage.h"

#include <thread>

#include <gtest/gtest.h>

#include "league/verdict.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;

// The queries behind the league, on each database: what a submission needs,
// how a job is leased and finished, what a board shows.
class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    fresh = std::make_unique<FreshDatabase>(GetParam());
    db = fresh->open();
    storage = std::make_unique<Storage>(*db);
    storage->createSchema();
  }

  // A ticket for a clock, and a recording that starts at it; with
  // `forfeit`, the first hole is given up (N, then Y) as soon as it begins.
  Submission submission(int n, const std::string& claim = "claim-a", bool forfeit = false) {
    const std::string id = "ticket-" + std::to_string(n) + "-" + randomHex(4);
    // With n = 3 this is 2880003, and the text below is 08:00:00.03. The two must name the same
    // instant or submit refuses the run. n has to stay within 0 to 99, as the text has room for
    // two digits of hundredths.
    const std::int64_t hundredths = 360000LL * 8 + n;  // 08:00:00.00 and n hundredths
    // Issued at 1000 and asking for no proof of work, which is why the submission below, sent at
    // 2000, can leave its proof empty.
    storage->addTicket(Ticket{id, hundredths, 1000, 0});
    char clock[16];
    std::snprintf(clock, sizeof clock, "08:00:00.%02d", n);
    std::string course = testing::expiringCourse(clock);
    if (forfeit) {
      // The keys go in right after the first place this text occurs, so the course from
      // expiringCourse has to contain it. The added times, 30 and 31, follow its 25.
      const std::string begun = "at 25\nkey Space\n";
      course.insert(course.find(begun) + begun.size(), "at 30\nkey N\nat 31\nkey Y\n");
    }
    const CheckedRecording checked = checkLeagueRecording(course);
    return Submission{*checked.recording, id, "", "ABC", claim, "address", 2000};
  }

  std::int64_t submitted(int n, const std::string& claim = "claim-a") {
    const Submitted s = storage->submit(submission(n, claim), 100);
    // An ASSERT would not compile here, as it returns without a value; a refused submission is
    // reported and the test goes on.
    EXPECT_EQ(s.outcome, Submitted::Outcome::Queued) << s.problem;
    return s.id;
  }

  // Makes a verdict by hand, so a test can choose totals and forfeits without running a verifier.
  Verdict verified(int seconds, bool speedChanged = false, int forfeits = 0, int course = 6) {
    Verdict v;
    v.verified = true;
    v.course = course;
    v.totalSeconds = seconds;
    v.forfeits = forfeits;
    v.speedChanged = speedChanged;
    v.verifierVersion = testing::kBuild;
    return v;
  }

  // Claims the next job and finishes it with the verdict.
  std::int64_t verify(const Verdict& v, std::int64_t now = 3000) {
    // Takes whichever job the queue hands out, so a test that cares which run gets the verdict
    // must have only that one waiting.
    const auto job = storage->claimJob(now, 1000, 3, randomHex(8));
    EXPECT_TRUE(job);
    if (!job) return 0;
    EXPECT_TRUE(storage->finishJob(*job, v, now));
    return job->runId;
  }

  // Counts rows straight from the table, to show that a run's outcome was recorded once.
  std::int64_t verdictRows(std::int64_t id) {
    return std::stoll(*db->run("SELECT COUNT(*) FROM verdicts WHERE run_id = ?", {id})[0][0]);
  }

  // Members are destroyed in reverse order: the storage, then the connection it uses, then the
  // database. Reordering them would break that.
  std::unique_ptr<FreshDatabase> fresh;
  std::unique_ptr<Database> db;
  std::unique_ptr<Storage> storage;
};

TEST_P(StorageTest, ASubmissionIsRefusedUnlessItsTicketIsGoodAndUnused) {
  Submission s = submission(1);
  Submission unknown = s;
  unknown.ticket = "no-such-ticket";
  EXPECT_EQ(storage->submit(unknown, 100).problem, "the ticket is not one this league gave");

  // Its recording starts at 08:00:00.02, while the ticket it is given was issued for 08:00:00.01.
  Submission otherClock = submission(2);
  otherClock.ticket = s.ticket;
  EXPECT_EQ(storage->submit(otherClock, 100).problem, "the recording does not start at the ticket's clock");

  Submission late = s;
  // The ticket was issued at 1000, so this is one millisecond past its life.
  late.nowMs = 1000 + kTicketLifeMs + 1;
  EXPECT_EQ(storage->submit(late, 100).problem, "the ticket is more than a day old");

  // The same ticket has just been through two refusals, so this also shows that a refused
  // submission does not use it up.
  ASSERT_EQ(storage->submit(s, 100).outcome, Submitted::Outcome::Queued);
  // Another recording on the used ticket is refused; the same one again is
  // the run already kept (an answer lost on its way back).
  Submission again = s;
  // One more key makes a different recording that is still valid and starts at the same clock, so
  // only the used ticket is left as a reason to refuse it.
  again.recording = *checkLeagueRecording(s.recording.canonical + "at 9999\nkey Space\n").recording;
  EXPECT_EQ(storage->submit(again, 100).problem, "the ticket has been used for another run");
  const Submitted duplicate = storage->submit(s, 100);
  EXPECT_EQ(duplicate.outcome, Submitted::Outcome::Duplicate);
  EXPECT_EQ(storage->waiting(), 1);
}

TEST_P(StorageTest, AProofOfWorkIsCheckedWhenTheTicketAskedForOne) {
  Submission s = submission(3);
  // The helper's tickets ask for no proof, so the demand is written straight into the row.
  db->run("UPDATE tickets SET proof_bits = 8 WHERE id = ?", {s.ticket});
  // The ticket's id is partly random, so a fixed text might happen to hold as its proof. The loop
  // lengthens it until it does not.
  s.proof = "not-it";
  while (proofHolds(s.ticket, s.proof, 8)) s.proof += "x";
  EXPECT_EQ(storage->submit(s, 100).problem, "the ticket's proof of work does not hold");
  s.proof = proofFor(s.ticket, 8);
  EXPECT_EQ(storage->submit(s, 100).outcome, Submitted::Outcome::Queued);
}

TEST_P(StorageTest, TheQueueHasABound) {
  submitted(1);
  submitted(2);
  // With a bound of 2 and two runs waiting there is no room. Finishing one leaves a single run
  // waiting, and the next submission fits.
  EXPECT_EQ(storage->submit(submission(3), 2).outcome, Submitted::Outcome::QueueFull);
  verify(verified(100));
  EXPECT_EQ(storage->submit(submission(4), 2).outcome, Submitted::Outcome::Queued);
}

TEST_P(StorageTest, ALeaseThatRunsOutGoesBackToTheQueueAndOnlyTheLastHolderWrites) {
  const std::int64_t id = submitted(1);
  // The lease runs from 10000 for 1000 ms. A claim at 10500 therefore finds nothing, and one at
  // 11001 gets the same run with its attempts counted up to 2.
  const auto first = storage->claimJob(10'000, 1000, 3, "first");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->runId, id);
  EXPECT_EQ(first->attempts, 1);
  EXPECT_FALSE(storage->claimJob(10'500, 1000, 3, "second")) << "a job still leased is not handed out twice";
  const auto second = storage->claimJob(11'001, 1000, 3, "second");
  ASSERT_TRUE(second) << "an expired lease comes back";
  EXPECT_EQ(second->attempts, 2);

  // The first job still carries the lease name "first", while the run is now held under "second".
  // Both finishing and failing must be turned away, or a slow worker could overwrite the result of
  // its successor.
  EXPECT_FALSE(storage->finishJob(*first, verified(100), 11'100)) << "the first worker lost its lease";
  EXPECT_FALSE(storage->failJob(*first, "late", 3, 11'100));
  EXPECT_TRUE(storage->finishJob(*second, verified(100), 11'200));
  EXPECT_FALSE(storage->finishJob(*second, verified(100), 11'300)) << "a result is written once";
  EXPECT_EQ(storage->status(id)->status, "verified");
  EXPECT_EQ(verdictRows(id), 1);
}

TEST_P(StorageTest, InfrastructureFaultsAreRetriedThenEndAsErrorNeverAsRejected) {
  const std::int64_t id = submitted(1);
  // Three attempts are allowed: the first two failures put the run back in the queue, and the
  // third ends it as an error.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const auto job = storage->claimJob(1000 * attempt, 100, 3, "w" + std::to_string(attempt));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->attempts, attempt);
    EXPECT_TRUE(storage->failJob(*job, "the verifier was ended by signal 9", 3, 1000 * attempt));
    EXPECT_EQ(storage->status(id)->status, attempt < 3 ? "queued" : "error");
  }
  EXPECT_EQ(storage->status(id)->reason, "the verifier was ended by signal 9");
  EXPECT_FALSE(storage->claimJob(99'000, 100, 3, "w4"));

  // Leases that keep running out (a worker killed each time) end the same way.
  const std::int64_t other = submitted(2);
  // Each lease lasts 100 ms and the claims are 100000 ms apart, so each claim finds the one before
  // it expired. No attempt is failed or finished, yet after three of them a fourth claim gets
  // nothing.
  for (int attempt = 1; attempt <= 3; ++attempt) ASSERT_TRUE(storage->claimJob(100'000 * attempt, 100, 3, "k"));
  EXPECT_FALSE(storage->claimJob(400'000, 100, 3, "k"));
  EXPECT_EQ(storage->status(other)->status, "error");
  EXPECT_EQ(storage->status(other)->reason, "the verification was interrupted 3 times");
  // A run that ends in error gets a verdict row as well, but just one: the attempts before the
  // last leave none.
  EXPECT_EQ(verdictRows(id), 1);
  EXPECT_EQ(verdictRows(other), 1);
}

TEST_P(StorageTest, BoardsRankFinishedCoursesWithoutForfeitsAndKeepSpeedChangesApart) {
  // Each run is verified before the next is submitted, so verify can only meet the run just sent.
  // The forfeited, sped-up and twelve-hole runs have the lowest totals, so any of them let onto
  // the standard six-hole board would come first and show.
  const std::int64_t slow = submitted(1);
  verify(verified(2000));
  const std::int64_t fast = submitted(2);
  verify(verified(1500));
  const std::int64_t tie = submitted(3);
  verify(verified(1500));
  const std::int64_t forfeited = submitted(4);
  verify(verified(1000, false, 1));
  const std::int64_t sped = submitted(5);
  verify(verified(900, true));
  const std::int64_t twelve = submitted(6);
  verify(verified(800, false, 0, 12));

  const BoardPage six = storage->board(6, false, 0, 10);
  ASSERT_EQ(six.count, 3);
  ASSERT_EQ(six.entries.size(), 3u);
  EXPECT_EQ(six.entries[0].id, fast);
  EXPECT_EQ(six.entries[1].id, tie) << "a tie goes to the run sent first";
  EXPECT_EQ(six.entries[2].id, slow);
  EXPECT_EQ(six.entries[2].rank, 3);
  // Equal totals do not share a rank: the two runs at 1500 are first and second, which leaves 2000
  // third.
  EXPECT_EQ(storage->status(tie)->rank, 2);
  EXPECT_FALSE(storage->status(forfeited)->rank);

  // Skips two entries and gets the last one. Its rank is still 3, counted over the whole board and
  // not from the start of the page.
  const BoardPage second = storage->board(6, false, 2, 10);
  ASSERT_EQ(second.entries.size(), 1u);
  EXPECT_EQ(second.entries[0].rank, 3);
  EXPECT_EQ(second.entries[0].id, slow);

  const BoardPage speed = storage->board(6, true, 0, 10);
  ASSERT_EQ(speed.entries.size(), 1u);
  EXPECT_EQ(speed.entries[0].id, sped);
  EXPECT_EQ(storage->status(sped)->rank, 1);
  ASSERT_EQ(storage->board(12, false, 0, 10).entries.size(), 1u);
  EXPECT_EQ(storage->board(12, false, 0, 10).entries[0].id, twelve);
}

// The board's rule seen through the whole path a run takes: the game's own
// verifier, the worker's judge and the storage. A course with a forfeited
// hole finishes with a total shorter than the course played out, and must
// stay off the board all the same.
TEST_P(StorageTest, ACourseWithAForfeitedHoleVerifiedForRealIsNotRanked) {
  const VerifierLimits limits = testing::unreachedLimits();
  const Verifier game{testing::verifierProgram(), verifyArguments(limits), false};
  // Does the work of one worker for one job. The checks inside are EXPECTs followed by an early
  // return, because an ASSERT cannot be used in a function that returns a value.
  const auto verifiedForReal = [&] {
    const auto job = storage->claimJob(3000, 1000, 3, randomHex(8));
    EXPECT_TRUE(job);
    if (!job) return Verdict{};
    // A judgement without a verdict carries a fault instead, meaning the verifier's run settled
    // nothing about the recording. Here that fails the test.
    const Judgement judged = judge(*job, runVerifier(game, job->recording, limits, fresh->folder()));
    EXPECT_TRUE(judged.verdict) << judged.fault;
    if (!judged.verdict) return Verdict{};
    EXPECT_TRUE(storage->finishJob(*job, *judged.verdict, 3000));
    return *judged.verdict;
  };
  // The whole course is verified before the forfeited one is sent, so each call below finds a
  // single job and its verdict belongs to the run just submitted.
  const std::int64_t whole = submitted(1);
  const Verdict wholeVerdict = verifiedForReal();
  const Submitted forfeited = storage->submit(submission(2, "claim-a", true), 100);
  ASSERT_EQ(forfeited.outcome, Submitted::Outcome::Queued) << forfeited.problem;
  const Verdict forfeitedVerdict = verifiedForReal();

  ASSERT_TRUE(wholeVerdict.verified) << wholeVerdict.reason;
  ASSERT_TRUE(forfeitedVerdict.verified) << forfeitedVerdict.reason << forfeitedVerdict.resultJson;
  EXPECT_EQ(wholeVerdict.forfeits, 0);
  EXPECT_EQ(forfeitedVerdict.forfeits, 1) << forfeitedVerdict.resultJson;
  EXPECT_LT(forfeitedVerdict.totalSeconds, wholeVerdict.totalSeconds) << "ranked, it would lead the board";

  const std::optional<RunStatus> status = storage->status(forfeited.id);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, "verified");
  EXPECT_EQ(status->forfeits, 1);
  EXPECT_FALSE(status->rank) << "a forfeited course is not ranked";
  const BoardPage board = storage->board(6, false, 0, 10);
  // The count has to leave the forfeited run out as well, not just the list of entries.
  EXPECT_EQ(board.count, 1);
  ASSERT_EQ(board.entries.size(), 1u);
  EXPECT_EQ(board.entries[0].id, whole);
  EXPECT_EQ(storage->status(whole)->rank, 1);
}

TEST_P(StorageTest, ARenewedLeaseIsNotHandedOutAndOnlyItsHolderRenewsIt) {
  const std::int64_t id = submitted(1);
  const auto held = storage->claimJob(10'000, 1000, 3, "held");
  ASSERT_TRUE(held);
  // The second argument is the time the lease now ends, not a length: it moves from 11000 to
  // 12000, so 11500 is still covered and 12001 is not.
  EXPECT_TRUE(storage->renewLease(*held, 12'000));
  EXPECT_FALSE(storage->claimJob(11'500, 1000, 3, "other")) << "the lease, renewed, has not run out";
  const auto other = storage->claimJob(12'001, 1000, 3, "other");
  ASSERT_TRUE(other) << "a lease that is not renewed again runs out";
  EXPECT_EQ(other->attempts, 2);
  // The run is now leased under "other", from 12001 to 13001, so the old holder's request must not
  // move that end.
  EXPECT_FALSE(storage->renewLease(*held, 20'000)) << "a lease passed to another worker is not the first's to renew";
  EXPECT_FALSE(storage->claimJob(12'500, 1000, 3, "third")) << "the renewal that failed changed nothing";
  EXPECT_TRUE(storage->finishJob(*other, verified(100), 12'600));
  EXPECT_FALSE(storage->renewLease(*other, 30'000)) << "a finished run has no lease";
  EXPECT_EQ(storage->status(id)->status, "verified");
  EXPECT_EQ(verdictRows(id), 1);
}

TEST_P(StorageTest, OnlyTheClaimKeyDeletesARun) {
  const std::int64_t id = submitted(1, "hash-of-mine");
  EXPECT_TRUE(storage->claimKeyKnown("hash-of-mine"));
  // A wrong key is told apart from a missing run, and the recording is still there afterwards.
  EXPECT_EQ(storage->remove(id, "hash-of-someone-else"), Deletion::WrongKey);
  EXPECT_TRUE(storage->recording(id));
  EXPECT_EQ(storage->remove(id, "hash-of-mine"), Deletion::Deleted);
  EXPECT_FALSE(storage->recording(id));
  EXPECT_EQ(storage->remove(id, "hash-of-mine"), Deletion::NoSuchRun);
  // The key was known only through its run, so it is forgotten when the run is deleted.
  EXPECT_FALSE(storage->claimKeyKnown("hash-of-mine"));
}

TEST_P(StorageTest, AddressesAndTicketsAreForgottenAfterTheirDay) {
  const std::int64_t id = submitted(1);
  storage->addTicket(Ticket{"fresh", 0, 50'000, 0});
  // The first bound is for runs' addresses and the second for tickets. The run was sent at 2000,
  // just before 2001, and its ticket was issued at 1000; the other ticket, issued at 50000, stays.
  storage->forgetBefore(2001, 40'000);
  // An empty optional is a null cell: the address is cleared while the run's row remains, still
  // waiting to be verified.
  EXPECT_EQ(db->run("SELECT address_hash FROM runs WHERE id = ?", {id})[0][0], std::nullopt);
  EXPECT_EQ(db->run("SELECT id FROM tickets").size(), 1u);
  EXPECT_EQ(storage->status(id)->status, "queued");
}

TEST_P(StorageTest, TwoRunsSentAtOnceOnOneTicketMakeOneRun) {
  // Each thread has its own connection, as each request of the league does;
  // a busy answer is tried again, as a client told Retry-After would.
  const auto submitOn = [&](Database& connection, const Submission& s) {
    Storage mine(connection);
    for (int attempt = 0; attempt < 100; ++attempt) {
      try {
        return mine.submit(s, 1000);
      } catch (const DatabaseBusy&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    // Reached only after a hundred busy answers, at least half a second of waiting; the checks on
    // the outcomes then decide the round.
    return Submitted{};
  };
  auto first = fresh->open();
  auto second = fresh->open();
  for (int round = 0; round < 20; ++round) {
    // Made on the fixture's own connection before the threads start, so the ticket is already
    // there for both. The remainder keeps n within the two digits the clock has room for.
    const Submission a = submission(round % 90);
    Submission b = a;
    // The recordings must differ: with the same one twice, the loser would be answered as a
    // duplicate and not refused for a used ticket.
    b.recording = *checkLeagueRecording(a.recording.canonical + "at 9999\nkey Space\n").recording;
    // Each thread writes only its own result, and both are read only after the joins, so they need
    // no lock.
    Submitted fromA, fromB;
    std::thread one([&] { fromA = submitOn(*first, a); });
    std::thread two([&] { fromB = submitOn(*second, b); });
    one.join();
    two.join();
    // Either thread may win, so the test counts the winners and then looks at whichever lost.
    const int queued = (fromA.outcome == Submitted::Outcome::Queued) + (fromB.outcome == Submitted::Outcome::Queued);
    EXPECT_EQ(queued, 1) << "round " << round << ": " << fromA.problem << " / " << fromB.problem;
    const Submitted& other = fromA.outcome == Submitted::Outcome::Queued ? fromB : fromA;
    EXPECT_EQ(other.problem, "the ticket has been used for another run");
  }
  // Twenty rounds with one run kept in each. A losing submission that had left a row in the queue
  // would raise this number.
  EXPECT_EQ(storage->waiting(), 20);
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
