#pragma once

namespace quib {

struct Game;

void titleScreen(Game& game);

}  // namespace quib
