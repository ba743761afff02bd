#pragma once

namespace quib {

struct Game;

// Turns the pusher away from a wall or anything white close by, keeps it on
// the screen and moves it two pixels in its direction.
void pusherStep(Game& game);

// "+": the pusher jumps back to where the hole started it.
void pusherEscape(Game& game);

}  // namespace quib
