#pragma once

#include <filesystem>
#include <string>

#include "race/ghost_trace.h"

namespace quib {

// --ghost WHAT: "best", the fastest course of the recordings folder's best
// ones (a whole course without a forfeit); "par", the solver's best line of
// every maze; anything else names a recording or a script. Throws
// FatalError, in plain words, when there is no such ghost.
GhostTrace loadGhost(const std::string& what, const std::filesystem::path& dataFolder);

}  // namespace quib
