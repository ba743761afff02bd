#pragma once

namespace quib {

class Pc;

// The whole game, from the title screen to the farewell; returns when the
// exit screen has ended the program.
void runQuibRoll(Pc& pc);

}  // namespace quib
