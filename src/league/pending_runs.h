#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "league/league_client.h"

namespace quib::league {

// The finished league courses a player's client has not yet had answered,
// kept in one file (beside the claim key) from before the first send until
// the league answers: a course outlives a league that is down, a network
// that is cut and a client that is killed between its send and the answer.
// The league answers a run sent again as the run it already has.
struct PendingRun {
  std::string ticket;
  std::string proof;
  std::string initials;
  std::string recording;  // the league's form
};

class PendingRuns {
 public:
  // Reads the file (none is no run). Throws FatalError, naming the file,
  // when it cannot be read or is not such a file.
  explicit PendingRuns(std::filesystem::path file);

  const std::vector<PendingRun>& runs() const { return runs_; }
  // Each change is written whole beside the file, flushed to the disk and
  // renamed over it: the file is the old list or the new, never a part.
  void add(PendingRun run);
  void answered(const std::string& ticket);

 private:
  void save() const;

  std::filesystem::path file_;
  std::vector<PendingRun> runs_;
};

// What became of a pending run.
struct SentRun {
  std::string ticket;
  bool answered = false;  // false: still kept, for the next time
  std::int64_t id = 0;    // the league's run, once it has it
  std::string problem;    // why the league refused it for good
};

// How long to wait before the next try: from `first`, doubling, up to
// `longest`; as long as the league's Retry-After asks, within `longest`.
struct Backoff {
  std::chrono::milliseconds first{500};
  std::chrono::milliseconds longest{std::chrono::seconds(15)};
  std::chrono::milliseconds after(int failures, const std::string& retryAfter) const;
};

// Sends every pending run until the league answers it, again and again with
// growing waits, for up to `within`; a run answered leaves the file, taken
// or refused for good (a 4xx other than 408 and 429). What is unanswered
// at the end stays for the next time. `wait` sleeps (the tests' clock).
std::vector<SentRun> sendPending(LeagueClient& league, PendingRuns& pending, const std::string& claimKey,
                                 const Backoff& backoff, std::chrono::steady_clock::duration within,
                                 const std::function<void(std::chrono::milliseconds)>& wait);

}  // namespace quib::league
