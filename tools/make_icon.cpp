// Draws the program's icon from the game's own sprite images, at build time:
// the pusher, the ball and the hole on a diagonal inside a maze wall, in the
// play screen's colours, one picture for each size asked for.
//
//   quibroll_icon OUTPUT_FOLDER SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/quibroll.png for each SIZE, a whole multiple
// of 32 (every pixel of the drawing a square block).
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/png_file.h"
#include "flow/sprite_images.h"
#include "host/palette.h"
#include "host/screen_picture.h"
#include "state/game_state.h"

namespace {

using namespace quib;

constexpr int kSide = 32;
constexpr int kWall = 2;

// The colours of the play screen as the game sets it: background 1 (blue)
// and palette 1 (cyan, magenta, white).
Rgb colourOf(int value) {
  constexpr int kBackground = 1;
  const auto& palette = kPlayPalettes[1];
  return kRgbi[static_cast<unsigned>(value == 0 ? kBackground : palette[static_cast<unsigned>(value - 1)])];
}

Picture drawIcon(const GameState& state, int size) {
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
  put(state.pusherImage, 4, 4);
  put(state.ballImage, 12, 12);
  put(state.holeImage, 20, 20);

  Picture picture;
  picture.width = picture.height = size;
  picture.rgb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  const int block = size / kSide;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgb c = colourOf(drawing[y / block][x / block]);
      picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quibroll_icon OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  GameState state;
  loadSpriteImages(state);
  const std::filesystem::path folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc{} || end != text.data() + text.size() || size <= 0 || size % kSide != 0) {
      std::fprintf(stderr, "quibroll_icon: the size %s is not a whole multiple of %d\n", argv[i], kSide);
      return 2;
    }
    const std::filesystem::path place = folder / (std::string(text) + "x" + std::string(text));
    try {
      std::filesystem::create_directories(place);
      writePng(place / "quibroll.png", drawIcon(state, size));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "quibroll_icon: %s\n", failure.what());
      return 1;
    }
  }
  return 0;
}
