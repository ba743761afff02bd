#pragma once

#include "host/pc_state.h"
#include "state/game.h"
#include "widgets/windows.h"

namespace quib {

// The whole running program as a value: the emulated PC, the window
// routines' memory and the game-state record. Taken between two frames of
// play, or at any host call, and put back into the same Game or into another
// one (on its own Pc), the game goes on from that moment exactly as it did
// the first time. A restore into an existing snapshot's storage reuses its
// memory, so copying one back and forth in a search allocates nothing.
struct GameSnapshot {
  PcState pc;
  Windows::Memory windows;
  GameState state;
};

void takeSnapshot(const Game& game, GameSnapshot& into);
void restoreSnapshot(Game& game, const GameSnapshot& snapshot);

}  // namespace quib
