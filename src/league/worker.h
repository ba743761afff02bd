#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "league/connections.h"
#include "league/league_log.h"
#include "league/league_metrics.h"
#include "league/league_settings.h"
#include "league/verifier_process.h"

namespace quib::league {

// The builds this league verifies with, by the version each names itself.
// One version may have several builds (Linux's and Windows' under Wine):
// each is admitted only when it replays the reference archive, and runs of
// that version are shared among them.
using Verifiers = std::multimap<std::string, Verifier, std::less<>>;

// Asks each program its version ("quibroll 1.0.0"); a program that does not
// answer so gives the reason instead. A program named "wine:PROGRAM" is a
// Windows build, run under Wine in `winePrefix` (made beforehand).
struct FoundVerifiers {
  Verifiers verifiers;
  std::string error;
};
FoundVerifiers findVerifiers(const std::vector<std::filesystem::path>& programs, bool sandbox,
                             const VerifierLimits& limits, const std::filesystem::path& winePrefix = {});

// Tells sleeping workers that a run has come in.
class Doorbell {
 public:
  void ring() { wake_.notify_all(); }
  template <typename Duration>
  void waitFor(Duration d) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, d);
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
};

struct WorkerContext {
  Connections& connections;
  const LeagueSettings& settings;
  const Verifiers& verifiers;
  std::filesystem::path scratch;
  Doorbell& doorbell;
  std::atomic<bool>& stopping;
  // Where each verdict is counted and written, when given.
  LeagueMetrics* metrics = nullptr;
  LeagueLog* log = nullptr;
};

// Claims jobs and verifies them, one verifier process at a time, until told
// to stop. A job interrupted by the stop is left to its lease, which runs out
// and puts it back in the queue.
void workUntilStopped(WorkerContext context);

// Milliseconds since the epoch, by the real clock.
std::int64_t nowMs();

}  // namespace quib::league
