#pragma once

namespace quib {

struct Game;

// Moves the ball one pixel along each axis, keeps it on the screen, draws it
// and looks for an obstacle around it. True when it bounced off one: the
// frame then ends without moving the pusher.
bool ballStep(Game& game);

// The click of a bounce; with the sound off still a faint 100 Hz tick.
void bounceTone(Game& game);

}  // namespace quib
