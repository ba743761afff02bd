#pragma once

namespace quib {

struct Game;

// T during play: the one-second message; it saves and restores the screen itself.
void soundMessage(Game& game);

}  // namespace quib
