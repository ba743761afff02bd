#pragma once

#include "game/game_state.h"
#include "host/pc.h"
#include "widgets/windows.h"

namespace quib {

// The running program: the emulated PC, the window routines with their small
// memory, and the game-state record.
struct Game {
  explicit Game(Pc& machine) : pc(machine), windows(machine) {}

  Pc& pc;
  Windows windows;
  GameState state;
};

}  // namespace quib
