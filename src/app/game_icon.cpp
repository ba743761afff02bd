/*
 * Draws the icon from the game's own sprites. A small grid of colour values gets a wall round its
 * edge and three sprites, and is then enlarged to RGB pixels by whole blocks.
 */
#include "app/game_icon.h"

#include "flow/sprite_images.h"
#include "host/palette.h"
#include "state/game_state.h"

namespace quib {

namespace {

constexpr int kSide = kIconDrawingSide;
constexpr int kWall = 2;

// The colours of the play screen as the game sets it: background 1 (blue)
// and palette 1 (cyan, magenta, white).
Rgb colourOf(int value) {
  // Value 0 is the background; 1 to 3 pick palette entries 0 to 2.
  constexpr int kBackground = 1;
  const auto& palette = kPlayPalettes[1];
  return kRgbi[static_cast<unsigned>(value == 0 ? kBackground : palette[static_cast<unsigned>(value - 1)])];
}

}  // namespace

Picture drawGameIcon(int size) {
  GameState state;
  loadSpriteImages(state);
  int drawing[kSide][kSide] = {};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool wall = x < kWall || y < kWall || x >= kSide - kWall || y >= kSide - kWall;
      drawing[y][x] = wall ? 2 : 0;
    }
  }
  const auto put = [&](const Sprite& image, int left, int top) {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) drawing[top + row][left + column] = image.pixel(column, row);
    }
  };
  // Steps of 8 set the 8 x 8 sprites corner to corner down the diagonal, without overlap.
  put(state.pusherImage, 4, 4);
  put(state.ballImage, 12, 12);
  put(state.holeImage, 20, 20);

  Picture picture;
  // The side becomes the largest multiple of kSide within size. A smaller size still gets one
  // pixel per cell, so the picture can be larger than asked for.
  const int block = size >= kSide ? size / kSide : 1;
  picture.width = picture.height = kSide * block;
  picture.rgb.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = colourOf(drawing[y / block][x / block]);
      picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return picture;
}

}  // namespace quib
