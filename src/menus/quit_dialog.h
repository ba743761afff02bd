#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// Q during play. Returns Play to go on with the hole, ExitScreen, or
// RestartEntry after NEW GAME (TEMPQUIB.DAT written, the state reset).
Flow quitDialog(Game& game);

}  // namespace quib
