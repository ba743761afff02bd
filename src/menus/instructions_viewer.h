#pragma once

namespace quib {

struct Game;
struct Sprite;

// The scrolling instructions, with the ball, pusher and hole images in its legend.
void instructionsViewer(Game& game, const Sprite& ball, const Sprite& pusher, const Sprite& hole);

}  // namespace quib
