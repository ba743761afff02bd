#pragma once

#include <string_view>

namespace quib {

// The script that --demo plays in the window: the committed solved course
// demos/twelve_holes.script, carried inside the program.
std::string_view demoCourse();

}  // namespace quib
