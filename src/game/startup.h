#pragma once

#include <cstdint>

#include "game/flow.h"

namespace quib {

struct Game;
struct GameState;

// Program start: a fresh game state and the title screen, then the restart entry.
Flow programStart(Game& game);

// The start of every game: the settings files, the best scores, the maze
// order, the play screen and the sprite images, the instructions on the first
// game only. Leads to the first-hole set-up.
Flow restartEntry(Game& game);

// The speed count a machine of the given speed rating starts with.
std::int16_t defaultSpeedCount(std::int16_t rating);

// The speed rating of the machine the game runs on.
std::int16_t processorRating();

// The hole, pusher, ball and blank images, from their packed image data.
void loadSpriteImages(GameState& state);

}  // namespace quib
