#pragma once

#include <cstdint>
#include <string>

// What the page shows of a recording watched (web/watch.js).
namespace quib::page {

// The playback's status line; `framesRun` and `held` (the game stands still
// in a pause) for the tests.
void showPlayback(const std::string& status, std::int64_t framesRun, bool held);

}  // namespace quib::page
