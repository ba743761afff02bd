#pragma once

#include "state/flow.h"

namespace quib {

struct Game;

// The farewell; returns End once a key has ended the program.
Flow exitScreen(Game& game);

}  // namespace quib
