#pragma once

namespace quib {

struct Game;

// Slots 1-12 of the maze order: the maze numbers 1-12 in a random order.
void drawMazeOrder(Game& game);

}  // namespace quib
