#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "league/database.h"
#include "league/storage.h"
#include "league/verifier_process.h"

namespace quib::league {

// A run's verdict as its board reads it.
struct KeptVerdict {
  std::string status;  // verified or rejected
  std::string reason;
  int course = 0;
  int totalSeconds = 0;
  int forfeits = 0;
  bool speedChanged = false;
  std::string finalDigest;

  bool operator==(const KeptVerdict&) const = default;
};

// A run whose verdict the new build would change: the one kept, and the new
// build's whole verdict.
struct VerdictChange {
  std::int64_t runId = 0;
  KeptVerdict before;
  Verdict after;
};

// What verifying the archive again with one build found. Nothing in it is
// written to the boards until an operator applies it.
struct ReverifyReport {
  std::string build;  // the version the build names itself
  std::int64_t runs = 0;
  std::vector<VerdictChange> changes;
  std::vector<std::string> faults;  // runs the build could not verify at all (a crash, a hang): no verdict to compare
};

// Verifies every run with a verdict (verified or rejected) again with
// `build`, `jobs` verifiers at once, and lists the runs whose verdict would
// change. The runs themselves are only read.
ReverifyReport reverifyArchive(Database& db, const std::string& buildVersion, const Verifier& build,
                               const VerifierLimits& limits, const std::filesystem::path& scratch, int jobs);

// The report as a file: a JSON line naming the build and the runs verified,
// then a line for each change and each fault; and read back, or why not.
std::string reportFile(const ReverifyReport& report);
struct ReadReport {
  std::optional<ReverifyReport> report;
  std::string problem;
};
ReadReport readReportFile(const std::string& text);

// One line for each change, in plain words ("run 12: verified, 0:28:27,
// would be rejected: ...").
std::string reportSummary(const ReverifyReport& report);

// Writes the report's new verdicts, in one transaction. A run whose verdict
// is no longer the one the report found (verified again, deleted, or the
// report already applied) is left as it is and named in `left`.
struct Applied {
  std::int64_t changed = 0;
  std::vector<std::string> left;
};
Applied applyReverify(Database& db, const ReverifyReport& report, std::int64_t nowMs);

// This process and everything it starts run only on time no other process
// wants: the lowest nice and, where Linux has it, SCHED_IDLE. Called before
// any thread is started, which each inherit it. "" or why not.
std::string runAtIdlePriority();

}  // namespace quib::league
