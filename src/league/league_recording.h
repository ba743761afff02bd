#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/time.h"

namespace quib::league {

// A recording as the league keeps it: the header naming the build that made
// it, the start clock, and every key with its stamp, in one canonical form
// (so that two spellings of one run are one run) with that form's SHA-256.
struct LeagueRecording {
  std::string version;    // from the "# quibroll VERSION" header
  Nanos clock = 0;        // the time of day at start
  std::string canonical;  // header, clock line, then "at"/"key" pairs
  std::string sha256;     // of the canonical form, hexadecimal
  int keys = 0;
  bool writtenBySolver = false;  // it holds the line --solve marks its scripts with
};

// Either the recording or why it is refused, in plain words.
struct CheckedRecording {
  std::optional<LeagueRecording> recording;
  std::string problem;
};

// The largest recording the league takes. A twelve-hole course played with
// a key every frame for its whole length stays far below it.
constexpr std::size_t kLargestRecording = 1 << 20;
// Why a recording larger than that is refused.
std::string recordingTooLarge();

// A league recording starts with "# quibroll VERSION" on its first line and
// holds nothing but comments, blank lines and `clock` (first, exactly once),
// `at` and `key` lines: no data files, no shots or dumps, no waits or quit.
CheckedRecording checkLeagueRecording(std::string_view text);

}  // namespace quib::league
