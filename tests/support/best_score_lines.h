#pragma once

#include <string>

namespace quib::testing {

// One line of the best-scores file as the game writes it: initials, a comma,
// the time, a comma, then the mazes between blanks and CR LF.
inline std::string record(const std::string& initials, const std::string& time, int mazes) {
  return initials + "," + time + ", " + std::to_string(mazes) + " \r\n";
}

}  // namespace quib::testing
