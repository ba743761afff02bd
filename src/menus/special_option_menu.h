#pragma once

namespace quib {

struct Game;

// At the start of every course: six random mazes or all twelve.
void specialOptionMenu(Game& game);

}  // namespace quib
