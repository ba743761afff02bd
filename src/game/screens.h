#pragma once

#include <cstdint>
#include <string_view>

#include "game/flow.h"

namespace quib {

class Pc;
struct Game;

void titleScreen(Game& game);
void BANNER(Pc& pc, std::string_view text, std::string_view fill, std::int16_t row, std::int16_t column,
            std::int16_t attribute);

// Q during play. Returns Play to go on with the hole, ExitScreen, or
// RestartEntry after NEW GAME (TEMPQUIB.DAT written, the state reset).
Flow quitDialog(Game& game);

// The farewell; returns End once a key has ended the program.
Flow exitScreen(Game& game);

}  // namespace quib
