/*
 * Brings a league database of either kind, SQLite or PostgreSQL, to the table layout this build
 * works with. openSchema finds out the current version, creates the first tables when there are
 * none, then applies the missing migrations in order, all within one write transaction. The
 * version is a single row in league_schema. A database that has runs but lacks that table counts
 * as version 1, which is why the first migration creates the table with a 1 in it and leaves the
 * raising to openSchema.
 */
#include "league/schema.h"

#include <iterator>

#include "league/address_ranges.h"

namespace quib::league {

namespace {

// The first league's tables, as it made them; only the kind of the run's id
// differs between the two databases.
constexpr std::string_view kFirstSchema = R"(
CREATE TABLE tickets (
  id TEXT PRIMARY KEY,
  clock_hundredths BIGINT NOT NULL,
  issued_ms BIGINT NOT NULL,
  proof_bits INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE runs (
  id @ID@,
  recording_sha256 TEXT NOT NULL UNIQUE,
  recording TEXT NOT NULL,
  version TEXT NOT NULL,
  initials TEXT NOT NULL,
  claim_hash TEXT NOT NULL,
  ticket TEXT NOT NULL,
  address_hash TEXT,
  ticket_ms BIGINT NOT NULL,
  submitted_ms BIGINT NOT NULL,
  status TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  lease_token TEXT,
  lease_expires_ms BIGINT,
  reason TEXT NOT NULL DEFAULT '',
  course INTEGER NOT NULL DEFAULT 0,
  total_seconds INTEGER NOT NULL DEFAULT 0,
  forfeits INTEGER NOT NULL DEFAULT 0,
  speed_changed INTEGER NOT NULL DEFAULT 0,
  live INTEGER NOT NULL DEFAULT 0,
  emulated_ms BIGINT NOT NULL DEFAULT 0,
  final_digest TEXT NOT NULL DEFAULT '',
  verifier_version TEXT NOT NULL DEFAULT '',
  result_json TEXT NOT NULL DEFAULT '',
  finished_ms BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX runs_waiting ON runs (status, id);
CREATE INDEX runs_board ON runs (course, speed_changed, status, forfeits, total_seconds, id);
CREATE INDEX runs_claim ON runs (claim_hash);
CREATE TABLE verdicts (
  run_id BIGINT NOT NULL,
  lease_token TEXT NOT NULL,
  status TEXT NOT NULL,
  written_ms BIGINT NOT NULL
);
CREATE INDEX verdicts_run ON verdicts (run_id);
)";

void createFirstSchema(Database& db) {
  std::string schema(kFirstSchema);
  // Both forms number runs upwards without giving a deleted run's id to a later one; without
  // AUTOINCREMENT, SQLite could reuse the highest id after its run was deleted.
  const std::string id =
      db.kind() == Database::Kind::Postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
  // The placeholder is four characters long and stands once in the text. Were it missing, find
  // would return npos and replace would throw std::out_of_range.
  schema.replace(schema.find("@ID@"), 4, id);
  db.script(schema);
}

// Version 2: the daily course (its day on tickets and runs, the secret its
// clocks are drawn from), declared tool-assisted runs, and the version itself.
void addDailyCourseAndAssistedRuns(Database& db) {
  // Runs and tickets already kept get NULL as their daily_day and runs get 0 for assisted, so
  // older runs count as ordinary ones.
  db.script(R"(
ALTER TABLE tickets ADD COLUMN daily_day TEXT;
ALTER TABLE runs ADD COLUMN daily_day TEXT;
ALTER TABLE runs ADD COLUMN assisted INTEGER NOT NULL DEFAULT 0;
CREATE INDEX runs_daily ON runs (daily_day, course, status, forfeits, total_seconds, id);
CREATE TABLE league_state (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE league_schema (version INTEGER NOT NULL);
INSERT INTO league_schema (version) VALUES (1);
)");
  // Drawn once, when the league first starts on this database, and never shown.
  db.run("INSERT INTO league_state (name, value) VALUES ('daily-secret', ?)", {randomHex(32)});
}

// kMigrations[n] brings version n + 1 to n + 2.
constexpr void (*kMigrations[])(Database&) = {addDailyCourseAndAssistedRuns};
// One migration gives 1 + 1 = 2. Raising kSchemaVersion without adding a step stops the build,
// where openSchema would otherwise index past the array.
static_assert(std::size(kMigrations) + 1 == kSchemaVersion, "one migration for each version after the first");

bool tableExists(Database& db, const std::string& name) {
  const std::string_view query =
      db.kind() == Database::Kind::Postgres
          ? "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"
          : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";
  return !db.run(query, {name}).empty();
}

}  // namespace

int schemaVersion(Database& db) {
  if (tableExists(db, "league_schema")) {
    const auto rows = db.run("SELECT version FROM league_schema");
    // The UPDATE in openSchema has no WHERE and counts on exactly one row here, so none, several
    // or a NULL is an error rather than a guess.
    if (rows.size() != 1 || !rows[0][0]) throw DatabaseError("the database's schema version cannot be read");
    return std::stoi(*rows[0][0]);
  }
  return tableExists(db, "runs") ? 1 : 0;
}

void openSchema(Database& db) {
  inWriteTransaction(db, [&] {
    // Two servers starting at once on one database would race to make it.
    if (db.kind() == Database::Kind::Postgres) db.script("SELECT pg_advisory_xact_lock(1700017)");
    // Read once the lock is held, since a version read earlier could be out of date by the time
    // the lock is granted.
    int version = schemaVersion(db);
    if (version > kSchemaVersion) {
      throw DatabaseError("the database is at schema version " + std::to_string(version) +
                          ", newer than this league knows (version " + std::to_string(kSchemaVersion) +
                          "): it was written by a newer quibroll-league; run that one, or a newer one");
    }
    if (version == 0) {
      createFirstSchema(db);
      version = 1;
    }
    // A new database arrives here as 1, runs kMigrations[0] and is recorded as 2; one already at 2
    // skips the loop.
    for (; version < kSchemaVersion; ++version) {
      kMigrations[version - 1](db);
      db.run("UPDATE league_schema SET version = ?", {std::int64_t{version + 1}});
    }
  });
}

}  // namespace quib::league
