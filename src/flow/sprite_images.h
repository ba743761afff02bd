#pragma once

namespace quib {

struct GameState;

// The hole, pusher, ball and blank images, from their packed image data.
void loadSpriteImages(GameState& state);

}  // namespace quib
