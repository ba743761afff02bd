#pragma once

namespace quib {

struct Game;

// N during play; the caller saves and restores the screen around it.
// true: forfeited, the hole ends; false: play resumes at the drawing step.
bool forfeitDialog(Game& game);

}  // namespace quib
