#pragma once

namespace quib {

struct Game;

// P during play; the caller saves and restores the screen around it.
void pauseBox(Game& game);

}  // namespace quib
