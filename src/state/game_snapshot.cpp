/*
 * Copies a game out and back in three parts, since Game holds its Pc by reference and cannot be
 * assigned whole.
 */
#include "state/game_snapshot.h"

#include "host/pc.h"

namespace quib {

void takeSnapshot(const Game& game, GameSnapshot& into) {
  into.pc = game.pc.snapshot();
  into.windows = game.windows.memory();
  into.state = game.state;
}

void restoreSnapshot(Game& game, const GameSnapshot& snapshot) {
  game.pc.restore(snapshot.pc);
  game.windows.restore(snapshot.windows);
  game.state = snapshot.state;
}

}  // namespace quib
