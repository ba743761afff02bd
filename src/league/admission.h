#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "league/reference_archive.h"
#include "league/verifier_process.h"
#include "league/worker.h"

namespace quib::league {

// How one replay of a reference recording departs from the final state the
// archive lists for it, in plain words ("replays to final digest ... instead
// of ..."), or "" when it reaches that state.
std::string replayDifference(const ReferenceRecording& reference, const VerifierRun& run);

// A build is admitted only when it replays every reference recording to its
// final state: a build that disagrees would verify old runs to other times.
// Each build replays the archive with the league's limits and sandbox, in
// the scratch folder, the replays running side by side. One line for each
// build and recording that disagree ("build 1.0.0 (/usr/bin/quibroll) is
// refused: six-steered.txt replays to ..."); none when every build is admitted.
std::vector<std::string> refusedBuilds(const Verifiers& verifiers, const ReferenceArchive& archive,
                                       const VerifierLimits& limits, const std::filesystem::path& scratch);

}  // namespace quib::league
