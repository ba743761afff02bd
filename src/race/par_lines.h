#pragma once

#include <array>
#include <string_view>

namespace quib {

// The solver's best line for each maze, as docs/par.md lists them: a script
// that plays the maze as the first hole of a course (element 0 is maze 1).
const std::array<std::string_view, 12>& parLines();

}  // namespace quib
