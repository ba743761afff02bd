#include "flow/sprite_images.h"

#include <array>

#include "state/game_state.h"

namespace quib {

namespace {

// The packed pictures: width in bits, height, then eight rows of four
// pixels a byte (see Sprite).
constexpr std::array<std::array<std::int16_t, 10>, 4> kImageData{{
    {16, 8, 0, -4081, 3120, -13261, -13261, 3120, -4081, 0},      // hole
    {16, 8, 0, -22486, 14380, -14301, -14301, 14380, -22486, 0},  // pusher
    {16, 8, 0, 16385, 4100, -15341, -15341, 4100, 16385, 0},      // ball
    {16, 8, 0, 0, 0, 0, 0, 0, 0, 0},                              // blank
}};

}  // namespace

void loadSpriteImages(GameState& state) {
  state.holeImage.words = kImageData[0];
  state.pusherImage.words = kImageData[1];
  state.ballImage.words = kImageData[2];
  state.blankImage.words = kImageData[3];
}

}  // namespace quib
