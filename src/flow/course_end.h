#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// After the last hole: the total, the best-scores step, then "Another game?".
Flow courseEnd(Game& game);
Flow anotherGamePrompt(Game& game);

}  // namespace quib
