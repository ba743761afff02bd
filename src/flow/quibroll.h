#pragma once

#include "state/flow.h"

namespace quib {

class Pc;
struct Game;

// The whole game, from the title screen to the farewell; returns when the
// exit screen has ended the program.
void runQuibRoll(Pc& pc);

// Runs one state of the game until it knows which state comes next, for a
// caller that watches the game from state to state.
Flow runFlowState(Game& game, Flow state);

}  // namespace quib
