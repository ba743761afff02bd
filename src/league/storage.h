#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/database.h"
#include "league/input_summary.h"
#include "league/league_recording.h"

namespace quib::league {

// A ticket: the start clock the server chose for one course, and the proof
// of work it asks of a client that has no claim key yet.
struct Ticket {
  std::string id;
  std::int64_t clockHundredths = 0;  // the time of day at start, in hundredths since midnight
  std::int64_t issuedMs = 0;
  int proofBits = 0;                      // leading zero bits asked of SHA-256(id ":" proof); 0 asks none
  std::optional<std::string> dailyDay{};  // the UTC date of a daily course's ticket
};

struct Submission {
  LeagueRecording recording;
  std::string ticket;
  std::string proof;
  std::string initials;
  std::string claimHash;    // SHA-256 of the claim key; the key itself is never stored
  std::string addressHash;  // the client's address range, salted and hashed
  std::int64_t nowMs = 0;
  bool assisted = false;  // written by a program or declared so by the player
};

struct Submitted {
  enum class Outcome { Queued, Duplicate, Refused, QueueFull };
  Outcome outcome = Outcome::Refused;
  std::int64_t id = 0;  // for Queued and Duplicate
  std::string problem;  // for Refused
};

struct RunStatus {
  std::int64_t id = 0;
  std::string status;  // queued, verifying, verified, rejected, error
  std::string reason;
  std::string initials;
  std::string version;
  int course = 0;
  int totalSeconds = 0;
  int forfeits = 0;
  bool speedChanged = false;
  bool live = false;
  std::optional<std::int64_t> rank;  // on its board, for a verified run without forfeits
  std::string finalDigest;
  std::int64_t submittedMs = 0;
  std::int64_t finishedMs = 0;
  bool assisted = false;
  std::optional<std::string> dailyDay;
  InputSummary input;
};

struct BoardEntry {
  std::int64_t rank = 0;
  std::int64_t id = 0;
  std::string initials;
  int totalSeconds = 0;
  bool live = false;
  std::string version;
  std::int64_t submittedMs = 0;
};

// Which table a board shows. A run is on one table: a declared
// tool-assisted one on the assisted table of its course; a daily run on its
// day's board; any other on the open boards, standard or speed.
struct BoardChoice {
  enum class Table { Standard, Speed, Assisted };
  int course = 6;
  Table table = Table::Standard;
  std::optional<std::string> dailyDay{};  // a daily board (Standard or Speed only)
};

// One winner of days of the daily course.
struct DailyWinner {
  std::int64_t rank = 0;
  std::string initials;  // of the last day won
  std::int64_t wins = 0;
  std::string lastDay;
};

struct BoardPage {
  std::vector<BoardEntry> entries;
  std::int64_t count = 0;  // entries on the whole board
};

// A run leased to one worker. The lease token makes its result count only
// while the lease is this worker's.
struct Job {
  std::int64_t runId = 0;
  std::string leaseToken;
  std::string recording;
  std::string version;
  int attempts = 0;
  std::int64_t ticketMs = 0;
  std::int64_t submittedMs = 0;
};

// What a verification proved.
struct Verdict {
  bool verified = false;
  std::string reason;  // why a run was rejected
  int course = 0;
  int totalSeconds = 0;
  int forfeits = 0;
  bool speedChanged = false;
  bool live = false;
  std::int64_t emulatedMs = 0;
  std::string finalDigest;
  std::string verifierVersion;
  std::string initials;    // typed in the game; they name the run when none were sent with it
  std::string resultJson;  // the verifier's whole answer
};

enum class Deletion { Deleted, NoSuchRun, WrongKey };

// The league's queries, the same on SQLite and PostgreSQL.
class Storage {
 public:
  explicit Storage(Database& db) : db_(db) {}

  void createSchema();

  void addTicket(const Ticket& ticket);
  bool claimKeyKnown(const std::string& claimHash);
  Submitted submit(const Submission& submission, std::int64_t largestQueue);
  std::optional<RunStatus> status(std::int64_t id);
  std::optional<std::string> recording(std::int64_t id);
  BoardPage board(int course, bool speedChanged, std::int64_t offset, std::int64_t limit);
  BoardPage board(const BoardChoice& choice, std::int64_t offset, std::int64_t limit);
  // Days of the daily course won, by claim key, of the days whose boards
  // are final at nowMs (kDailyGraceMs after their end): the most wins first.
  std::vector<DailyWinner> dailyWins(int course, std::int64_t nowMs, std::int64_t limit);
  Deletion remove(std::int64_t id, const std::string& claimHash);
  std::int64_t waiting();

  // Leases the oldest queued run (or one whose lease ran out) for leaseMs.
  // A run whose verification was interrupted maxAttempts times ends as
  // `error` instead.
  std::optional<Job> claimJob(std::int64_t nowMs, std::int64_t leaseMs, int maxAttempts, const std::string& token);
  // Moves the end of a lease still held to untilMs: a worker renews its
  // lease while its verifier runs, so that only a worker that stopped
  // (killed, or cut from the database) loses its job. False when the lease
  // had already passed to another worker.
  bool renewLease(const Job& job, std::int64_t untilMs);
  // The verdict and the status in one transaction; false when the lease
  // had already passed to another worker, which then writes the result.
  bool finishJob(const Job& job, const Verdict& verdict, std::int64_t nowMs);
  // The verifier could not do its work (it crashed, hung or could not
  // start): the run goes back to the queue, or after maxAttempts to `error`.
  bool failJob(const Job& job, const std::string& reason, int maxAttempts, std::int64_t nowMs);

  // Addresses are kept a day; tickets a day after they were issued.
  void forgetBefore(std::int64_t addressesBeforeMs, std::int64_t ticketsBeforeMs);

 private:
  Database& db_;
};

// How long an unused ticket stays good.
constexpr std::int64_t kTicketLifeMs = 24LL * 3600 * 1000;

// Whether SHA-256(ticket ":" proof) begins with `bits` zero bits.
bool proofHolds(const std::string& ticket, const std::string& proof, int bits);

}  // namespace quib::league
