#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quib {

// The choices of `quibroll --solve FILE`.
struct SolveOptions {
  std::optional<int> holes;      // --holes N: win the first N holes (default: all)
  int course = 6;                // --course 6|12
  double seconds = 5;            // --seconds S: search time for each hole
  int jobs = 1;                  // --jobs J: threads
  int beam = 2048;               // --beam W: the widest beam searched
  std::string initials = "SOL";  // --initials XYZ: entered when the course makes the best scores
  std::optional<char> startKey;  // --start-key E|D|S|F: the first hole's start key
};

// The options above that take a value.
bool isSolveOption(std::string_view name);

// Takes one of them; the message says what the value must be when it is not one.
std::optional<std::string> takeSolveOption(SolveOptions& options, std::string_view name, std::string_view value);

}  // namespace quib
