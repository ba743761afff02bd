#pragma once

#include "game/flow.h"

namespace quib {

struct Game;

// Runs one hole frame by frame, from the first frame (which takes the start
// key instead of polling and skips the delay) until the hole ends. Returns
// HoleEnd (covered or forfeited), TimeLimitEnd, ExitScreen (quit) or
// RestartEntry (new game, the state already reset).
Flow playHole(Game& game);

}  // namespace quib
