#pragma once

#include <chrono>
#include <filesystem>

namespace quib::league {

// Removes the verifiers' scratch folders (verify-XXXXXX) that a league or
// worker killed during a verification left behind. Only folders untouched
// for longer than `olderThan` go: a verification that lives cannot be older
// than its wall time, so one on another process sharing the folder is kept.
// Returns how many were removed.
int sweepScratch(const std::filesystem::path& root, std::chrono::seconds olderThan);

}  // namespace quib::league
