/*
 * Checks the daily course: which UTC day a moment belongs to, the clock that a secret and a date
 * give, and what happens to runs sent on a daily ticket. The first two tests are plain
 * calculations. The others work on a fresh database for each kind, where a ticket is asked for, a
 * run is submitted on it and verified at once with a made-up verdict, and the day's board and the
 * table of wins are read back. Time is passed in as a number throughout, so midnight and the end
 * of the grace can be tested to the millisecond.
 */
#include "league/daily_course.h"

#include <set>

#include <gtest/gtest.h>

#include "league/board_answers.h"
#include "league/time_text.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;

// In milliseconds, like the other times here.
constexpr std::int64_t kHour = 3600 * 1000;
// 2027-01-02 00:00:00 UTC.
constexpr std::int64_t kJan2 = 1798848000LL * 1000;

TEST(DailyCourse, DaysChangeAtMidnightUtc) {
  struct Case {
    std::int64_t ms;
    std::string day;
  };
  // The pairs around kJan2 and kJan2 + kDayMs show that a day includes its first millisecond and
  // ends just before the next day's. For the last case, 30 days after 2 January is 1 February, and
  // 28 more make 1 March.
  const std::vector<Case> cases{
      {0, "1970-01-01"},
      {kJan2 - 1, "2027-01-01"},
      {kJan2, "2027-01-02"},
      {kJan2 + kDayMs - 1, "2027-01-02"},
      {kJan2 + kDayMs, "2027-01-03"},
      {kJan2 + 58 * kDayMs, "2027-03-01"},  // past February of a common year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utcDay(c.ms), c.day) << c.ms;
    // Taking off the remainder gives the midnight before: for kJan2 - 1 that is kJan2 - kDayMs,
    // the start of 1 January.
    EXPECT_EQ(dayStartMs(c.day), c.ms - c.ms % kDayMs) << c.day;
  }
  // Each is close to a date: a month of one digit, 29 February in a common year, a 13th month, a
  // character too many, and a letter in the year.
  for (const std::string notADay : {"", "2027-1-02", "2027-02-29", "2027-13-01", "2027-01-02x", "x027-01-02"}) {
    EXPECT_EQ(dayStartMs(notADay), std::nullopt) << notADay;
  }
}

// RFC 4231's cases 1, 2 and 6 (a key longer than a block).
TEST(DailyCourse, TheClockIsAnHmacOfTheDate) {
  EXPECT_EQ(hmacSha256Hex(std::string(20, '\x0b'), "Hi There"),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(hmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // The block of SHA-256 is 64 bytes, so this key of 131 must itself be hashed before use, a path
  // the two short keys do not take.
  EXPECT_EQ(hmacSha256Hex(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");

  const std::string secret(64, '5');
  const std::int64_t clock = dailyClockHundredths(secret, "2027-01-02");
  EXPECT_EQ(clock, dailyClockHundredths(secret, "2027-01-02")) << "the same for everyone who asks";
  EXPECT_NE(clock, dailyClockHundredths(std::string(64, '6'), "2027-01-02")) << "the secret decides it";
  EXPECT_NE(clock, dailyClockHundredths(secret, "2027-01-03"));
  std::set<std::int64_t> clocks;
  for (int day = 1; day <= 28; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "2027-02-%02d", day);
    const std::int64_t c = dailyClockHundredths(secret, date);
    EXPECT_GE(c, 0);
    // An hour has 3600 × 100 = 360,000 hundredths, so the clock stays below 8,640,000, the
    // hundredths of a day.
    EXPECT_LT(c, 24 * 360000);
    clocks.insert(c);
  }
  // The secret is fixed, so the 28 clocks are the same on every run of the test and can be
  // expected to differ without leaving it to chance.
  EXPECT_EQ(clocks.size(), 28u) << "a clock of its own each day";
}

// A league's storage without its server: a test asks for a ticket with `dailyTicketAt`, passes it
// to `run` to submit and verify a course, and reads a board with `initialsOn`. Every step takes
// its time from the test.
class DailyBoards : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    fresh = std::make_unique<FreshDatabase>(GetParam());
    db = fresh->open();
    storage = std::make_unique<Storage>(*db);
    storage->createSchema();
  }

  // A ticket of the daily course asked for at `now`, as the league gives it.
  Ticket dailyTicketAt(std::int64_t now) {
    const auto asked = dailyTicketAsked(*db, {{"daily", utcDay(now)}}, now);
    EXPECT_TRUE(asked && asked->problem.empty()) << (asked ? asked->problem : "no daily ticket");
    // A refusal has already been recorded as a failure above; the clock of 0 only keeps an absent
    // answer from being dereferenced.
    Ticket t{randomHex(8), asked ? asked->clockHundredths : 0, now, 0, utcDay(now)};
    storage->addTicket(t);
    return t;
  }

  // A run on the ticket sent at `sent`, verified at once in `seconds`.
  Submitted run(const Ticket& t, std::int64_t sent, int seconds, const std::string& claim,
                const std::string& initials = "ABC") {
    // A key after the course's end makes each recording one of its own.
    const CheckedRecording checked =
        checkLeagueRecording(testing::expiringCourse(clockText(t.clockHundredths), 6, initials) + "at " +
                             std::to_string(100000 + ++runs_) + "\nkey Space\n");
    Submitted s = storage->submit(Submission{*checked.recording, t.id, "", initials, claim, "a", sent}, 100);
    // A refused submission goes back to the caller with its problem and leaves no job to claim.
    if (s.outcome != Submitted::Outcome::Queued) return s;
    // The job claimed is the run just queued, because each earlier call has finished its own
    // before returning. A test that leaves a job in the queue would break this.
    const auto job = storage->claimJob(sent, 1000, 3, randomHex(8));
    Verdict v;
    v.verified = true;
    v.course = 6;
    v.totalSeconds = seconds;
    EXPECT_TRUE(job && storage->finishJob(*job, v, sent));
    return s;
  }

  std::vector<std::string> initialsOn(const BoardChoice& choice) {
    std::vector<std::string> initials;
    for (const BoardEntry& e : storage->board(choice, 0, 50).entries) initials.push_back(e.initials);
    return initials;
  }

  // The order matters: members are destroyed last to first, so the storage goes before the
  // connection it uses, and the connection before the database it is open on.
  std::unique_ptr<FreshDatabase> fresh;
  std::unique_ptr<Database> db;
  std::unique_ptr<Storage> storage;
  int runs_ = 0;
};

TEST_P(DailyBoards, OneClockADayForAllUnknownBeforeTheDayAndRolledOverAtMidnight) {
  const std::int64_t noon = kJan2 + 12 * kHour;
  // Asked for in the first and the last millisecond of the same day.
  const DailyTicket morning = dailyTicket(*db, "2027-01-02", kJan2);
  const DailyTicket evening = dailyTicket(*db, "2027-01-02", kJan2 + kDayMs - 1);
  ASSERT_EQ(morning.problem, "");
  EXPECT_EQ(morning.clockHundredths, evening.clockHundredths) << "every ticket of the day has its clock";
  EXPECT_EQ(morning.clockHundredths, dailyClockHundredths(dailySecret(*db), "2027-01-02"));

  struct Refusal {
    std::string day;
    std::int64_t now;
    std::string problem;
  };
  // Only the day and the moment vary. The same date, 2027-01-03, is refused up to the last
  // millisecond before midnight and granted further down at midnight exactly, while 2027-01-02 is
  // over at that same moment.
  const std::vector<Refusal> refusals{
      {"2027-01-03", noon, "the daily course of 2027-01-03 has not begun; today is 2027-01-02 (UTC)"},
      {"2027-01-03", kJan2 + kDayMs - 1, "the daily course of 2027-01-03 has not begun; today is 2027-01-02 (UTC)"},
      {"2027-01-01", noon, "the daily course of 2027-01-01 is over; today is 2027-01-02 (UTC)"},
      {"2027-01-02", kJan2 + kDayMs, "the daily course of 2027-01-02 is over; today is 2027-01-03 (UTC)"},
      {"tomorrow", noon, "daily is a date, such as 2027-01-02"},
  };
  for (const Refusal& r : refusals) {
    const DailyTicket t = dailyTicket(*db, r.day, r.now);
    EXPECT_EQ(t.problem, r.problem) << r.day << " at " << r.now;
    EXPECT_EQ(t.clockHundredths, 0) << "no clock is told before its day";
  }
  const DailyTicket next = dailyTicket(*db, "2027-01-03", kJan2 + kDayMs);
  ASSERT_EQ(next.problem, "");
  EXPECT_NE(next.clockHundredths, morning.clockHundredths) << "at midnight the next day's clock";

  // Another league, another secret: its players cannot tell this one's clocks.
  const FreshDatabase elsewhere(GetParam());
  const auto other = elsewhere.open();
  // Needed only to create the tables; they stay in the database after this temporary is gone.
  Storage(*other).createSchema();
  EXPECT_NE(dailyTicket(*other, "2027-01-02", noon).clockHundredths, morning.clockHundredths);
}

TEST_P(DailyBoards, ADailyRunIsOnItsDaysBoardOnlyOnASingleUseTicketSentWithinTheDay) {
  const std::int64_t noon = kJan2 + 12 * kHour;
  const Ticket first = dailyTicketAt(noon);
  ASSERT_EQ(run(first, noon + 1000, 900, "claim-a", "AAA").outcome, Submitted::Outcome::Queued);
  // `run` makes a different recording on every call, so it is the used ticket that is refused here
  // and not a recording sent twice.
  EXPECT_EQ(run(first, noon + 2000, 800, "claim-a", "AAA").problem, "the ticket has been used for another run");

  // Begun just before midnight and sent after it: the day's run still, until the grace runs out.
  const Ticket late = dailyTicketAt(kJan2 + kDayMs - 1);
  // The grace includes its last millisecond: a run sent exactly then is taken, and one sent a
  // millisecond later is refused below. That one needs a ticket of its own, or it would be refused
  // as used.
  ASSERT_EQ(run(late, kJan2 + kDayMs + kDailyGraceMs, 700, "claim-b", "BBB").outcome, Submitted::Outcome::Queued);
  const Ticket tooLate = dailyTicketAt(kJan2 + kDayMs - 1);
  EXPECT_EQ(run(tooLate, kJan2 + kDayMs + kDailyGraceMs + 1, 600, "claim-c").problem,
            "the daily course of 2027-01-02 is over");

  const Ticket tomorrow = dailyTicketAt(kJan2 + kDayMs + 5 * kHour);
  ASSERT_EQ(run(tomorrow, kJan2 + kDayMs + 6 * kHour, 500, "claim-a", "AAA").outcome, Submitted::Outcome::Queued);

  // In order of time and not of arrival: BBB with 700 seconds stands before AAA with 900, who sent
  // first. The late run of 600 seconds would lead the board if it had been taken.
  EXPECT_EQ(initialsOn({6, BoardChoice::Table::Standard, "2027-01-02"}), (std::vector<std::string>{"BBB", "AAA"}));
  EXPECT_EQ(initialsOn({6, BoardChoice::Table::Standard, "2027-01-03"}), std::vector<std::string>{"AAA"});
  EXPECT_EQ(initialsOn({6, BoardChoice::Table::Speed, "2027-01-02"}), std::vector<std::string>{});
  EXPECT_EQ(storage->board(6, false, 0, 50).count, 0) << "daily runs are not on the open boards";
  // Run 2 is that of BBB: the refused second try on the first ticket took no number.
  const auto status = storage->status(2);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->dailyDay, "2027-01-02");
  EXPECT_EQ(status->rank, 1) << "ranked on its day's board";
}

TEST_P(DailyBoards, DailyWinsCountOnlyFinalDaysAndTheirQuickestRun) {
  // Three days: A wins the first and the third, B the second; the third is
  // not final until three hours past its end.
  const std::vector<std::tuple<int, std::string, int>> runs{
      {0, "A", 500}, {0, "B", 600}, {1, "A", 700}, {1, "B", 650}, {1, "C", 650},  // as quick as B, and later
      {2, "A", 400},
  };
  for (const auto& [day, player, seconds] : runs) {
    // All runs of a day get the same time, one hour after midnight, so the time sent is not what
    // puts B ahead of C at 650 seconds each.
    const std::int64_t at = kJan2 + day * kDayMs + kHour;
    ASSERT_EQ(run(dailyTicketAt(at), at, seconds, "claim-" + player, player + "X").outcome, Submitted::Outcome::Queued);
  }
  // Writes each row as rank, initials, wins and last day won, such as "1 AX 2 2027-01-04", so that
  // whole tables can be compared.
  const auto wins = [&](std::int64_t now) {
    std::vector<std::string> table;
    for (const DailyWinner& w : storage->dailyWins(6, now, 50)) {
      table.push_back(std::to_string(w.rank) + " " + w.initials + " " + std::to_string(w.wins) + " " + w.lastDay);
    }
    return table;
  };
  const std::int64_t thirdDayEnd = kJan2 + 3 * kDayMs;
  // One millisecond before the third day is final, A's 400 seconds do not count yet. A and B have
  // one win each and still get ranks 1 and 2, not a shared one.
  EXPECT_EQ(wins(thirdDayEnd + kDailyGraceMs - 1),
            (std::vector<std::string>{"1 AX 1 2027-01-02", "2 BX 1 2027-01-03"}));
  EXPECT_EQ(wins(thirdDayEnd + kDailyGraceMs), (std::vector<std::string>{"1 AX 2 2027-01-04", "2 BX 1 2027-01-03"}));
  EXPECT_EQ(storage->dailyWins(12, thirdDayEnd + kDailyGraceMs, 50).size(), 0u) << "a board for each course";
  // The last argument limits the rows: two players have wins, and one is returned.
  EXPECT_EQ(storage->dailyWins(6, thirdDayEnd + kDailyGraceMs, 1).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Databases, DailyBoards, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
