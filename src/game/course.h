#pragma once

#include <cstdint>

#include "game/flow.h"

namespace quib {

class Pc;
struct Game;

// A draw of 1 to n made the game's way: the generator is reseeded with the
// clock's seconds right before it.
std::int16_t clockDraw(Pc& pc, std::int16_t n);

// Slots 1-12 of the maze order: the maze numbers 1-12 in a random order.
void drawMazeOrder(Game& game);

// The empty, framed status row at the foot of the play screen.
void drawStatusRow(Game& game);

// The states of a course, from the first hole to the another-game prompt.
Flow firstHoleSetUp(Game& game);
Flow holeSetUp(Game& game);
Flow timeLimitEnd(Game& game);
Flow holeEnd(Game& game);
Flow courseEnd(Game& game);
Flow anotherGamePrompt(Game& game);

}  // namespace quib
