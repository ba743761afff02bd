#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// The states of a course from the first hole to the end of the last.
Flow firstHoleSetUp(Game& game);
Flow holeSetUp(Game& game);
Flow timeLimitEnd(Game& game);
Flow holeEnd(Game& game);

}  // namespace quib
