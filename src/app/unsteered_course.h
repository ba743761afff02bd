#pragma once

#include <string>

namespace quib {

// A recording of a six- or twelve-hole course from the clock given, whatever
// the clock, that needs no player: the pusher is never steered and every key
// comes when the game has long been waiting for it (a hole ends within its
// eight minutes and a little), so the course finishes with the initials
// entered in an empty table and no second course. Most holes run out their
// time: a long replay, which is what the league's load and tests want.
std::string unsteeredCourse(const std::string& clock, int holes, const std::string& initials);

}  // namespace quib
