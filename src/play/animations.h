#pragma once

namespace quib {

struct Game;

// The mazes that change while they are played. Each "cycle" runs at its place
// in the frame and counts towards its change; the change itself draws.

// Maze 4: once every 16 frames; the ring's opening changes every 25th time.
void maze4Cycle(Game& game);
void maze4RingChange(Game& game);

// Maze 5: at frame counter 14; the barrier jumps every 14th time.
void maze5Cycle(Game& game);
void maze5BarrierMove(Game& game);

// Maze 7: at frame counter 13; the bars are rebuilt every 20th time.
void maze7Cycle(Game& game);
void maze7BarRebuild(Game& game);

// Maze 8: every frame; the gate opens under the ball and closes behind it.
void maze8Gate(Game& game);

// Maze 12: at frame counter 10; one chance in 23 of a box change.
void maze12Cycle(Game& game);
void maze12BoxChange(Game& game);

}  // namespace quib
