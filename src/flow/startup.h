#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// Program start: a fresh game state and the title screen, then the restart entry.
Flow programStart(Game& game);

// The start of every game: the settings files, the best scores, the maze
// order, the play screen and the sprite images, the instructions on the first
// game only. Leads to the first-hole set-up.
Flow restartEntry(Game& game);

}  // namespace quib
