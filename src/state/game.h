#pragma once

#include "state/game_state.h"
#include "widgets/windows.h"

namespace quib {

class Pc;

// The running program: the emulated PC, the window routines with their small
// memory, and the game-state record.
struct Game {
  explicit Game(Pc& machine) : pc(machine), windows(machine) {}

  Pc& pc;
  Windows windows;
  GameState state;
};

}  // namespace quib
