#pragma once

#include <optional>

namespace quib {

// Whole-number scaling that keeps the picture's shape: every picture pixel a
// block of `across` x `down` window pixels. The PC's screen fills a 4:3 frame,
// so a play-screen pixel is 5 wide to 6 high; blocks of 5 x 6 show it exactly,
// and any other pair whose picture is within 5 % of 4:3 is near enough to
// pass for it (4 x 5 is 4 % narrow, 6 x 7 3 % wide).
struct IntegerBlocks {
  int across = 1;
  int down = 1;
  double error = 0;  // the picture's width to height against 4:3, less 1
};

constexpr double kIntegerShapeTolerance = 0.05;

// The blocks that make the largest picture within 5 % of 4:3 that fits the
// window (of two equally large, the truer); none when not even one fits.
std::optional<IntegerBlocks> integerBlocks(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

}  // namespace quib
