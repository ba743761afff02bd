#pragma once

#include <string>

namespace quib {

class Pc;

// SHA-256 of what the practice's PC shows and holds: its screen mode and
// colours, both screens, the time of day and the waiting keys. Two attempts
// that reach the same digest stand at the same moment of the same game.
std::string practiceDigest(const Pc& pc);

}  // namespace quib
