#pragma once

#include <optional>
#include <string>

#include "league/storage.h"
#include "league/verifier_process.h"

namespace quib::league {

// What one verifier process said about a job: a verdict, or a fault of the
// machinery (no answer, a crash, a hang) that calls for another try.
struct Judgement {
  std::optional<Verdict> verdict;
  std::string fault;
};

// Reads the verifier's answer. A run is verified when its course finished
// in the build it names from the ticket's clock with nothing refused; the
// real time between ticket and submission covering its emulated length
// makes it "live".
Judgement judge(const Job& job, const VerifierRun& run);

// "1:23:45" or "0:12:34" as seconds; none for anything else.
std::optional<int> courseSeconds(const std::string& text);

}  // namespace quib::league
