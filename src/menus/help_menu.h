#pragma once

namespace quib {

struct Game;

// H during play; the caller saves and restores the screen around it.
void helpMenu(Game& game);

}  // namespace quib
