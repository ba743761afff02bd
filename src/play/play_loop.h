#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// Runs one hole frame by frame, from the first frame (which takes the start
// key instead of polling and skips the delay) until the hole ends. Returns
// HoleEnd (covered or forfeited), TimeLimitEnd, ExitScreen (quit) or
// RestartEntry (new game, the state already reset).
Flow playHole(Game& game);

// Where a frame begins: at the top (poll a key, run the delay), or at the
// frame counter, as the first frame of a hole does with the start key
// already in the game state's key.
enum class FrameStart { Top, FrameCounter };

// One frame of play. Returns Play while the hole goes on, otherwise what
// playHole returns.
Flow playFrame(Game& game, FrameStart start = FrameStart::Top);

// The two hole pixels that the ball must darken to drop in; true once either
// of them is anything but white.
bool holeCovered(const Game& game);

}  // namespace quib
