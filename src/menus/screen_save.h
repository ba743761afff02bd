#pragma once

namespace quib {

struct Game;

// The whole play screen into the game's save area and back.
void saveScreen(Game& game);
void restoreScreen(Game& game);

}  // namespace quib
