/*
 * Loads a database written at schema version 1 and checks that Storage::createSchema brings it to
 * kSchemaVersion with its contents kept. The fixture fills a fresh database from a dump that
 * matches the test's parameter, and each test then works through connections opened afterwards.
 * One test compares rows read before the migration with the same queries after it, then uses the
 * migrated database as a league would. The others cover the two remaining starting points: a
 * version above the newest, which must be refused, and a database with no schema at all.
 */
#include "league/schema.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "league/daily_course.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;

const std::filesystem::path kFirstSchema = std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/schema-1";

// A dump of the first league's database, as its kind's own tool wrote it,
// without the lines only that tool's shell reads (psql's backslash commands).
std::string firstLeagueDump(const std::string& kind) {
  // A file that cannot be opened raises no error here: the loop reads nothing and the result is an
  // empty string, which SetUp then catches.
  std::ifstream file(kFirstSchema / (kind == "sqlite" ? "sqlite.sql" : "postgres.sql"));
  std::string sql;
  for (std::string line; std::getline(file, line);) {
    // std::getline takes the newline off, so it is put back; without it an SQL line comment would
    // swallow the statements after it.
    if (!line.starts_with("\\")) sql += line + "\n";
  }
  return sql;
}

// The query must give at least one row whose first cell is not null, since both are read
// unchecked; a COUNT(*) always does.
std::int64_t count(Database& db, const std::string& sql) { return std::stoll(*db.run(sql)[0][0]); }

// The parameter is the kind of database, and it picks both the dump and the FreshDatabase, so the
// two have to agree.
class Migration : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    fresh = std::make_unique<FreshDatabase>(GetParam());
    const std::string dump = firstLeagueDump(GetParam());
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on with a
    // database that was never filled.
    ASSERT_NE(dump.find("CREATE TABLE"), std::string::npos) << "the fixture is missing";
    // The dump sets its connection's search path aside; the league's own
    // connections are opened after it.
    fresh->open()->script(dump);
  }

  // Outlives the connections the tests open, which are locals of the test body and close before
  // the fixture is destroyed.
  std::unique_ptr<FreshDatabase> fresh;
};

TEST_P(Migration, AFirstLeagueDatabaseMigratesWithItsRunsTicketsAndBoardsIntact) {
  const auto db = fresh->open();
  EXPECT_EQ(schemaVersion(*db), 1);
  // The columns are named because SELECT * would give wider rows as soon as a migration added a
  // column, and the comparison would fail with nothing lost. ORDER BY gives both readings the same
  // order.
  const std::string runsBefore =
      "SELECT id, recording_sha256, recording, initials, claim_hash, ticket, status, course, total_seconds, forfeits, "
      "speed_changed, live, final_digest, submitted_ms, finished_ms FROM runs ORDER BY id";
  const std::vector<Row> runs = db->run(runsBefore);
  const std::vector<Row> tickets =
      db->run("SELECT id, clock_hundredths, issued_ms, proof_bits, used FROM tickets ORDER BY id");
  // Without this, two empty results would compare equal further down and the test would pass
  // having checked no run.
  ASSERT_EQ(runs.size(), 7u);

  Storage storage(*db);
  storage.createSchema();
  EXPECT_EQ(schemaVersion(*db), kSchemaVersion);
  EXPECT_EQ(db->run(runsBefore), runs);
  EXPECT_EQ(db->run("SELECT id, clock_hundredths, issued_ms, proof_bits, used FROM tickets ORDER BY id"), tickets);
  // The indexes follow the column order of runsBefore: 0 is the id, 1 the stored hash, 2 the
  // recording it is worked out from.
  for (const Row& r : runs) EXPECT_EQ(sha256Hex(*r[2]), *r[1]) << "run " << *r[0] << "'s recording";
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM runs WHERE assisted = 0 AND daily_day IS NULL"), 7)
      << "every old run is an open run played by hand";

  // The boards the first league showed: by total, a forfeit on none, the
  // speed table apart.
  struct Board {
    int course;
    bool speed;
    std::vector<std::string> initials;
  };
  // Vectors compare in order, so this checks the ranking as well as who is on the board. An extra
  // entry fails it too.
  for (const Board& b : {Board{6, false, {"XYZ", "ABC"}}, Board{12, false, {"ABC"}}, Board{6, true, {"SPD"}}}) {
    const BoardPage page = storage.board(b.course, b.speed, 0, 50);
    std::vector<std::string> initials;
    for (const BoardEntry& e : page.entries) initials.push_back(e.initials);
    EXPECT_EQ(initials, b.initials) << b.course << (b.speed ? " speed" : " standard");
  }
  const auto xyz = storage.status(2);
  ASSERT_TRUE(xyz);
  EXPECT_EQ(xyz->rank, 1);
  EXPECT_EQ(xyz->totalSeconds, 1707);
  EXPECT_TRUE(xyz->live);
  // The expected value is worked out from the stored recording itself, so the status must agree
  // with what the migrated row still holds.
  EXPECT_EQ(xyz->input.keys, checkLeagueRecording(*storage.recording(2)).recording->keys);
  EXPECT_EQ(storage.status(6)->status, "rejected");

  // The queued run is verified, and the unused ticket still takes a run,
  // after the runs the first league numbered.
  const auto job = storage.claimJob(10'000, 1000, 3, "lease");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->runId, 7);
  // submit refuses a recording that does not start at its ticket's clock, so this time has to
  // match the one the dump holds for ticket-unused: 9 * 360000 = 3240000 hundredths.
  const CheckedRecording course = checkLeagueRecording(testing::expiringCourse("09:00:00.00"));
  const Submitted next = storage.submit(
      Submission{*course.recording, "ticket-unused", proofFor("ticket-unused", 18), "NEW", "claim-e", "a", 6000}, 100);
  ASSERT_EQ(next.outcome, Submitted::Outcome::Queued) << next.problem;
  // The dump brought seven runs, so the next number is 8. An id counter that started over would
  // give a number already taken.
  EXPECT_EQ(next.id, 8);

  // Opened again, it is as it was: the daily course keeps its secret.
  const std::string secret = dailySecret(*db);
  EXPECT_EQ(secret.size(), 64u);
  // The second call finds the database already at the newest version, and must neither draw a new
  // secret nor touch the eight runs.
  storage.createSchema();
  EXPECT_EQ(dailySecret(*db), secret);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM runs"), 8);
}

TEST_P(Migration, ADatabaseOfANewerVersionIsRefusedInPlainWordsAndLeftAlone) {
  const auto db = fresh->open();
  Storage(*db).createSchema();
  // One above the newest version is the nearest case that has to be refused. The row added next is
  // a mark to look for after the refusal.
  db->run("UPDATE league_schema SET version = ?", {std::int64_t{kSchemaVersion + 1}});
  db->run("INSERT INTO league_state (name, value) VALUES ('left', 'alone')");
  try {
    Storage(*db).createSchema();
    FAIL() << "a newer database was opened";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "the database is at schema version " + std::to_string(kSchemaVersion + 1) +
                                         ", newer than this league knows (version " + std::to_string(kSchemaVersion) +
                                         "): it was written by a newer quibroll-league; run that one, or a newer one");
  }
  // The version, the mark and the seven runs are read back after the exception, so a refusal that
  // came only after some change would show.
  EXPECT_EQ(schemaVersion(*db), kSchemaVersion + 1);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM league_state WHERE name = 'left'"), 1);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM runs"), 7);
}

TEST_P(Migration, AnEmptyDatabaseIsMadeAtTheNewestVersionWithASecretOfItsOwn) {
  // The databases are declared before their connections, and locals are destroyed in reverse, so
  // each connection closes before its database goes. The one SetUp filled is not used here.
  const FreshDatabase other(GetParam());
  const FreshDatabase another(GetParam());
  const auto a = other.open();
  const auto b = another.open();
  EXPECT_EQ(schemaVersion(*a), 0);
  Storage(*a).createSchema();
  Storage(*b).createSchema();
  EXPECT_EQ(schemaVersion(*a), kSchemaVersion);
  // A secret that was fixed, or derived from the schema alone, would come out the same in both.
  EXPECT_NE(dailySecret(*a), dailySecret(*b));
}

INSTANTIATE_TEST_SUITE_P(Databases, Migration, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
