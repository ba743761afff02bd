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

#include "app/game_icon.h"
#include "app/png_file.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quibroll_icon OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  constexpr int kSide = quib::kIconDrawingSide;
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
      quib::writePng(place / "quibroll.png", quib::drawGameIcon(size));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "quibroll_icon: %s\n", failure.what());
      return 1;
    }
  }
  return 0;
}
