/*
 * Keeps tickets and runs in the database and moves each run through its states. submit spends a
 * ticket and queues a run, and claimJob leases it to a worker as 'verifying'. renewLease,
 * finishJob and failJob then act only while the run is still 'verifying' under the same lease
 * token, so a worker whose run has passed to another changes nothing. Boards, ranks and daily wins
 * are not stored but queried from verified runs without forfeits, where equal times go to the
 * smaller id.
 */
#include "league/storage.h"

#include <algorithm>
#include <map>

#include "app/sha256.h"
#include "league/daily_course.h"
#include "league/schema.h"

namespace quib::league {

namespace {

// A NULL column counts as 0; text that does not begin with a number makes std::stoll throw.
std::int64_t number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }
std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }

// The runs on one board, and the values its '?' stand for.
struct Condition {
  // The order of the '?' must match the order of `values`. status and board put further conditions
  // after this text and append their values last.
  std::string sql;
  std::vector<Value> values;
};

Condition boardCondition(const BoardChoice& c) {
  Condition condition{"status = 'verified' AND forfeits = 0 AND course = ?", {std::int64_t{c.course}}};
  if (c.table == BoardChoice::Table::Assisted) {
    // Returns before the speed and the day are looked at, so a course has one assisted table,
    // which mixes normal and changed speed, daily and ordinary runs.
    condition.sql += " AND assisted = 1";
    return condition;
  }
  condition.sql += " AND assisted = 0 AND speed_changed = ?";
  // The comparison gives 1 for the speed table and 0 for the standard one, as the speed_changed
  // column stores it.
  condition.values.emplace_back(std::int64_t{c.table == BoardChoice::Table::Speed});
  if (c.dailyDay) {
    condition.sql += " AND daily_day = ?";
    condition.values.emplace_back(*c.dailyDay);
  } else {
    // Without this, runs of the daily course would also show on the ordinary board with the same
    // course number.
    condition.sql += " AND daily_day IS NULL";
  }
  return condition;
}

// An empty string counts as no value, just as NULL does, so callers need to test only for nullopt.
std::optional<std::string> optionalText(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

Value orNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

}  // namespace

void Storage::createSchema() { openSchema(db_); }

void Storage::addTicket(const Ticket& ticket) {
  // `used` is left to its column default of 0, which submit later turns into 1.
  db_.run(
      "INSERT INTO tickets (id, clock_hundredths, issued_ms, proof_bits, daily_day) VALUES (?, ?, ?, ?, ?)",
      {ticket.id, ticket.clockHundredths, ticket.issuedMs, std::int64_t{ticket.proofBits}, orNull(ticket.dailyDay)});
}

bool Storage::claimKeyKnown(const std::string& claimHash) {
  return !db_.run("SELECT 1 FROM runs WHERE claim_hash = ? LIMIT 1", {claimHash}).empty();
}

Submitted Storage::submit(const Submission& s, std::int64_t largestQueue) {
  const auto refused = [](std::string problem) {
    return Submitted{Submitted::Outcome::Refused, 0, std::move(problem)};
  };
  return inWriteTransaction(db_, [&]() -> Submitted {
    // The same run sent again (an answer lost on the way) is the run already kept.
    const auto known = db_.run("SELECT id FROM runs WHERE recording_sha256 = ?", {s.recording.sha256});
    // This comes before the ticket checks because the first sending has used the ticket up, and a
    // repeat would otherwise be refused for it.
    if (!known.empty()) return Submitted{Submitted::Outcome::Duplicate, number(known[0][0]), {}};

    // Two runs sent at once on one ticket: on PostgreSQL the second waits
    // here for the first to commit, and then finds the ticket used.
    const std::string lock = db_.kind() == Database::Kind::Postgres ? " FOR UPDATE" : "";
    const auto tickets = db_.run(
        "SELECT clock_hundredths, issued_ms, proof_bits, used, daily_day FROM tickets WHERE id = ?" + lock, {s.ticket});
    if (tickets.empty()) return refused("the ticket is not one this league gave");
    const auto& t = tickets[0];
    if (number(t[3]) != 0) return refused("the ticket has been used for another run");
    const std::int64_t issued = number(t[1]);
    if (s.nowMs - issued > kTicketLifeMs) return refused("the ticket is more than a day old");
    const std::optional<std::string> daily = optionalText(t[4]);
    if (daily) {
      if (std::string late = dailyRunRefused(*daily, s.nowMs); !late.empty()) return refused(std::move(late));
    }
    // One hundredth is 10,000,000 units of the recording's clock, so a ticket at 150 needs a
    // recording that starts at exactly 1,500,000,000.
    if (number(t[0]) * 10'000'000 != s.recording.clock) {
      return refused("the recording does not start at the ticket's clock");
    }
    const int bits = static_cast<int>(number(t[2]));
    // A ticket issued with 0 bits asks for no proof, and whatever was sent as one is ignored.
    if (bits > 0 && !proofHolds(s.ticket, s.proof, bits)) return refused("the ticket's proof of work does not hold");
    const auto waiting = db_.run("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')");
    // Returned before the ticket is marked as used, so the same run can be sent again on it while
    // the ticket is still valid.
    if (number(waiting[0][0]) >= largestQueue) return Submitted{Submitted::Outcome::QueueFull, 0, {}};

    // Marked in the same transaction as the insert below, so a ticket is not spent without its run
    // being kept.
    db_.run("UPDATE tickets SET used = 1 WHERE id = ?", {s.ticket});
    // The ticket's issue time is copied into the run because forgetBefore may later delete the
    // ticket's row.
    const auto inserted = db_.run(
        "INSERT INTO runs (recording_sha256, recording, version, initials, claim_hash, ticket, address_hash, "
        "ticket_ms, submitted_ms, status, daily_day, assisted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'queued', ?, ?) "
        "RETURNING id",
        {s.recording.sha256, s.recording.canonical, s.recording.version, s.initials, s.claimHash, s.ticket,
         s.addressHash, issued, s.nowMs, orNull(daily), std::int64_t{s.assisted}});
    return Submitted{Submitted::Outcome::Queued, number(inserted.at(0)[0]), {}};
  });
}

std::optional<RunStatus> Storage::status(std::int64_t id) {
  const auto rows = db_.run(
      "SELECT id, status, reason, initials, version, course, total_seconds, forfeits, speed_changed, live, "
      "final_digest, submitted_ms, finished_ms, assisted, daily_day, recording FROM runs WHERE id = ?",
      {id});
  if (rows.empty()) return std::nullopt;
  const Row& r = rows[0];
  RunStatus s;
  s.id = number(r[0]);
  s.status = textOf(r[1]);
  s.reason = textOf(r[2]);
  s.initials = textOf(r[3]);
  s.version = textOf(r[4]);
  s.course = static_cast<int>(number(r[5]));
  s.totalSeconds = static_cast<int>(number(r[6]));
  s.forfeits = static_cast<int>(number(r[7]));
  s.speedChanged = number(r[8]) != 0;
  s.live = number(r[9]) != 0;
  s.finalDigest = textOf(r[10]);
  s.submittedMs = number(r[11]);
  s.finishedMs = number(r[12]);
  s.assisted = number(r[13]) != 0;
  s.dailyDay = optionalText(r[14]);
  s.input = summarizeInput(textOf(r[15]));
  // Other runs are on no board, so their rank keeps the value a new RunStatus has.
  if (s.status == "verified" && s.forfeits == 0) {
    const BoardChoice::Table table = s.assisted       ? BoardChoice::Table::Assisted
                                     : s.speedChanged ? BoardChoice::Table::Speed
                                                      : BoardChoice::Table::Standard;
    Condition on = boardCondition(BoardChoice{s.course, table, s.assisted ? std::nullopt : s.dailyDay});
    // These fill the three '?' added below, in order: the total twice, then the run's own id.
    on.values.insert(on.values.end(), {std::int64_t{s.totalSeconds}, std::int64_t{s.totalSeconds}, s.id});
    const auto ahead = db_.run(
        "SELECT COUNT(*) FROM runs WHERE " + on.sql + " AND (total_seconds < ? OR (total_seconds = ? AND id < ?))",
        on.values);
    // The runs counted are those that board would sort before this one by total_seconds and id.
    // With two quicker runs and one equal run of smaller id, three are ahead and the rank is 4.
    s.rank = number(ahead[0][0]) + 1;
  }
  return s;
}

std::optional<std::string> Storage::recording(std::int64_t id) {
  const auto rows = db_.run("SELECT recording FROM runs WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return textOf(rows[0][0]);
}

BoardPage Storage::board(int course, bool speedChanged, std::int64_t offset, std::int64_t limit) {
  return board(BoardChoice{course, speedChanged ? BoardChoice::Table::Speed : BoardChoice::Table::Standard, {}}, offset,
               limit);
}

BoardPage Storage::board(const BoardChoice& choice, std::int64_t offset, std::int64_t limit) {
  BoardPage page;
  Condition on = boardCondition(choice);
  // Counts the whole board, not just the page, so it must run before the limit and offset are
  // appended: its text has no '?' for them.
  page.count = number(db_.run("SELECT COUNT(*) FROM runs WHERE " + on.sql, on.values)[0][0]);
  on.values.insert(on.values.end(), {limit, offset});
  const auto rows =
      db_.run("SELECT id, initials, total_seconds, live, verifier_version, submitted_ms FROM runs WHERE " + on.sql +
                  " ORDER BY total_seconds, id LIMIT ? OFFSET ?",
              on.values);
  // Ranks go on from the rows skipped: with an offset of 20, the first entry is number 21.
  std::int64_t rank = offset;
  for (const Row& r : rows) {
    page.entries.push_back(BoardEntry{++rank, number(r[0]), textOf(r[1]), static_cast<int>(number(r[2])),
                                      number(r[3]) != 0, textOf(r[4]), number(r[5])});
  }
  return page;
}

std::vector<DailyWinner> Storage::dailyWins(int course, std::int64_t nowMs, std::int64_t limit) {
  // Each final day's first run on its standard board: none verified before
  // it, and none as quick with a smaller id.
  const std::string daily =
      "status = 'verified' AND forfeits = 0 AND assisted = 0 AND speed_changed = 0 AND daily_day IS NOT NULL";
  // The prefix put before `daily` reaches only its first column, status. The others bind to the
  // nearest table, r in the outer query and b in the inner one. A day counts only if it lies
  // before the day of nowMs less the grace, so one that has just ended waits until the grace is
  // over.
  const auto rows =
      db_.run("SELECT r.daily_day, r.claim_hash, r.initials FROM runs r WHERE r." + daily +
                  " AND r.course = ? AND r.daily_day < ? AND NOT EXISTS (SELECT 1 FROM runs b WHERE b." + daily +
                  " AND b.course = r.course AND b.daily_day = r.daily_day AND (b.total_seconds < "
                  "r.total_seconds OR (b.total_seconds = r.total_seconds AND b.id < r.id))) "
                  "ORDER BY r.daily_day",
              {std::int64_t{course}, utcDay(nowMs - kDailyGraceMs)});
  // Grouped by claim hash and not by initials, so two players who share initials are counted
  // apart.
  std::map<std::string, DailyWinner> byClaim;
  for (const Row& r : rows) {
    // Rows come in order of day, so the last assignment leaves each winner's latest day won and
    // the initials used on it.
    DailyWinner& w = byClaim[textOf(r[1])];
    ++w.wins;
    w.lastDay = textOf(r[0]);
    w.initials = textOf(r[2]);
  }
  std::vector<DailyWinner> winners;
  winners.reserve(byClaim.size());
  for (auto& [claim, w] : byClaim) winners.push_back(std::move(w));
  // The most days won first; of as many, whoever reached that count first.
  std::sort(winners.begin(), winners.end(), [](const DailyWinner& a, const DailyWinner& b) {
    return a.wins != b.wins ? a.wins > b.wins : a.lastDay < b.lastDay;
  });
  // Cut only after sorting, since the map yields winners in the order of their claim hashes.
  if (static_cast<std::int64_t>(winners.size()) > limit) winners.resize(static_cast<std::size_t>(limit));
  for (std::size_t i = 0; i < winners.size(); ++i) winners[i].rank = static_cast<std::int64_t>(i) + 1;
  return winners;
}

Deletion Storage::remove(std::int64_t id, const std::string& claimHash) {
  return inWriteTransaction(db_, [&] {
    const auto rows = db_.run("SELECT claim_hash FROM runs WHERE id = ?", {id});
    if (rows.empty()) return Deletion::NoSuchRun;
    if (textOf(rows[0][0]) != claimHash) return Deletion::WrongKey;
    // Only the run's row goes: its ticket stays used and its verdicts stay. If a worker is
    // verifying it at the time, finishJob finds no row to update and returns false.
    db_.run("DELETE FROM runs WHERE id = ?", {id});
    return Deletion::Deleted;
  });
}

std::int64_t Storage::waiting() {
  // The same count that submit holds against largestQueue; runs being verified are included, even
  // those whose lease has run out.
  return number(db_.run("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')")[0][0]);
}

std::optional<Job> Storage::claimJob(std::int64_t nowMs, std::int64_t leaseMs, int maxAttempts,
                                     const std::string& token) {
  // On PostgreSQL, workers pass over the rows another is claiming instead of
  // waiting for them; SQLite has one writer at a time anyway.
  const std::string skipLocked = db_.kind() == Database::Kind::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
  while (true) {
    // The two optionals tell three results apart: an empty outer one means a run was closed as an
    // error and the search goes on, an outer one holding an empty Job means nothing is waiting,
    // and a Job inside is the claim. Each turn of the loop is a transaction of its own, so a
    // closed run is committed before the next is looked for.
    const auto outcome = inWriteTransaction(db_, [&]() -> std::optional<std::optional<Job>> {
      const auto rows = db_.run(
          "SELECT id, recording, version, attempts, ticket_ms, submitted_ms FROM runs WHERE status = 'queued' OR "
          "(status = 'verifying' AND lease_expires_ms < ?) ORDER BY id LIMIT 1" +
              skipLocked,
          {nowMs});
      if (rows.empty()) return std::optional<Job>{};
      const Row& r = rows[0];
      Job job{number(r[0]), token,       textOf(r[1]), textOf(r[2]), static_cast<int>(number(r[3])),
              number(r[4]), number(r[5])};
      // `attempts` counts earlier claims. With maxAttempts at 3, the first three claims store 1, 2
      // and 3; if the third lease also runs out, the next claim reads 3 and closes the run.
      if (job.attempts >= maxAttempts) {
        // Its verifications were cut short again and again (a worker killed
        // each time): an infrastructure fault, told apart from a rejection.
        db_.run(
            "UPDATE runs SET status = 'error', reason = ?, lease_token = NULL, lease_expires_ms = NULL, "
            "finished_ms = ? WHERE id = ?",
            {"the verification was interrupted " + std::to_string(job.attempts) + " times", nowMs, job.runId});
        db_.run("INSERT INTO verdicts (run_id, lease_token, status, written_ms) VALUES (?, ?, 'error', ?)",
                {job.runId, token, nowMs});
        return std::nullopt;  // look for another
      }
      // Counted when claimed and not when finished, so a worker that dies midway has still used up
      // an attempt.
      ++job.attempts;
      // The new token replaces the former holder's, which from then on matches no row in
      // renewLease, finishJob or failJob.
      db_.run("UPDATE runs SET status = 'verifying', attempts = ?, lease_token = ?, lease_expires_ms = ? WHERE id = ?",
              {std::int64_t{job.attempts}, token, nowMs + leaseMs, job.runId});
      return std::optional<Job>{std::move(job)};
    });
    if (outcome) return *outcome;
  }
}

bool Storage::renewLease(const Job& job, std::int64_t untilMs) {
  // RETURNING yields a row only if the update matched, which is how the caller learns whether it
  // still holds the run. The old expiry is not tested: a late renewal succeeds as long as nobody
  // else has claimed the run.
  return !db_.run(
                 "UPDATE runs SET lease_expires_ms = ? WHERE id = ? AND lease_token = ? AND status = 'verifying' "
                 "RETURNING id",
                 {untilMs, job.runId, job.leaseToken})
              .empty();
}

bool Storage::finishJob(const Job& job, const Verdict& v, std::int64_t nowMs) {
  return inWriteTransaction(db_, [&] {
    // Initials given at submission are kept; the verdict's are filled in only where none were
    // given. Clearing the token makes a second call for the same job return false.
    const auto updated = db_.run(
        "UPDATE runs SET status = ?, reason = ?, course = ?, total_seconds = ?, forfeits = ?, speed_changed = ?, "
        "live = ?, emulated_ms = ?, final_digest = ?, verifier_version = ?, result_json = ?, finished_ms = ?, "
        "initials = CASE WHEN initials = '' THEN ? ELSE initials END, lease_token = NULL, lease_expires_ms = NULL "
        "WHERE id = ? AND lease_token = ? AND status = 'verifying' "
        "RETURNING id",
        {std::string(v.verified ? "verified" : "rejected"), v.reason, std::int64_t{v.course},
         std::int64_t{v.totalSeconds}, std::int64_t{v.forfeits}, std::int64_t{v.speedChanged}, std::int64_t{v.live},
         v.emulatedMs, v.finalDigest, v.verifierVersion, v.resultJson, nowMs, v.initials, job.runId, job.leaseToken});
    // The lease is lost, so the run stays as it is and no verdict is recorded for this worker.
    if (updated.empty()) return false;
    db_.run("INSERT INTO verdicts (run_id, lease_token, status, written_ms) VALUES (?, ?, ?, ?)",
            {job.runId, job.leaseToken, std::string(v.verified ? "verified" : "rejected"), nowMs});
    return true;
  });
}

bool Storage::failJob(const Job& job, const std::string& reason, int maxAttempts, std::int64_t nowMs) {
  return inWriteTransaction(db_, [&] {
    // claimJob has already counted the present attempt: with maxAttempts at 3, failures at 1 and 2
    // put the run back in the queue, and one at 3 ends it as an error.
    const bool last = job.attempts >= maxAttempts;
    const auto updated = db_.run(
        "UPDATE runs SET status = ?, reason = ?, finished_ms = ?, lease_token = NULL, lease_expires_ms = NULL "
        "WHERE id = ? AND lease_token = ? AND status = 'verifying' RETURNING id",
        {std::string(last ? "error" : "queued"), reason, last ? nowMs : std::int64_t{0}, job.runId, job.leaseToken});
    if (updated.empty()) return false;
    // A run that goes back to the queue has no verdict yet; it keeps the reason, and its
    // finished_ms is set to 0.
    if (last) {
      db_.run("INSERT INTO verdicts (run_id, lease_token, status, written_ms) VALUES (?, ?, 'error', ?)",
              {job.runId, job.leaseToken, nowMs});
    }
    return true;
  });
}

void Storage::forgetBefore(std::int64_t addressesBeforeMs, std::int64_t ticketsBeforeMs) {
  inWriteTransaction(db_, [&] {
    // Only the address hash is blanked; the run itself keeps its place on the boards.
    db_.run("UPDATE runs SET address_hash = NULL WHERE address_hash IS NOT NULL AND submitted_ms < ?",
            {addressesBeforeMs});
    // submit refuses a ticket it cannot find, so a cutoff within the last kTicketLifeMs would also
    // take tickets that could still be used.
    db_.run("DELETE FROM tickets WHERE issued_ms < ?", {ticketsBeforeMs});
  });
}

// Hashes "ticket:proof" and asks that the first `bits` bits of the digest be zero, highest bit of
// each byte first. For 10 bits, the first byte must be 0 and the second below 0x40, since the
// masks 0x80 and 0x40 are tested on it. `bits` must not exceed 256, the length of the digest.
bool proofHolds(const std::string& ticket, const std::string& proof, int bits) {
  if (proof.empty() || proof.size() > 64) return false;
  Sha256 hash;
  hash.update(ticket);
  hash.update(":");
  hash.update(proof);
  const Sha256::Digest digest = hash.finish();
  for (int i = 0; i < bits; ++i) {
    if (digest[static_cast<std::size_t>(i / 8)] & (0x80 >> (i % 8))) return false;
  }
  return true;
}

}  // namespace quib::league
