#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// Acts on the frame's key: a new pusher direction, the sound toggle or one of
// the dialogs. Returns Play to go on with the frame (also after a declined
// forfeit), otherwise how the hole ends.
Flow dispatchKey(Game& game);

}  // namespace quib
