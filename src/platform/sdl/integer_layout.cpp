/*
 * Tries each pair of whole factors that fits the window and keeps the largest picture of nearly
 * the right shape. For a 320 x 200 picture in a 1600 x 1200 window, 4 x 5 is accepted first, then
 * 5 x 6 replaces it with a larger area.
 */
#include "platform/sdl/integer_layout.h"

#include <cmath>

namespace quib {

std::optional<IntegerBlocks> integerBlocks(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return std::nullopt;
  std::optional<IntegerBlocks> best;
  long long bestArea = 0;
  for (int across = 1; pictureWidth * across <= windowWidth; ++across) {
    for (int down = 1; pictureHeight * down <= windowHeight; ++down) {
      // Positive means too wide, negative too narrow: 4 x 5 gives -0.04 for that picture.
      const double error =
          (static_cast<double>(pictureWidth) * across * 3) / (static_cast<double>(pictureHeight) * down * 4) - 1;
      // A hair of rounding is allowed at the edge of the tolerance (7 x 8 is 5 % wide).
      if (std::abs(error) > kIntegerShapeTolerance + 1e-9) continue;
      // Widening the first factor makes the whole product long long, beyond the range of int.
      const long long area = static_cast<long long>(pictureWidth) * across * pictureHeight * down;
      if (!best || area > bestArea || (area == bestArea && std::abs(error) < std::abs(best->error))) {
        best = IntegerBlocks{across, down, error};
        bestArea = area;
      }
    }
  }
  return best;
}

}  // namespace quib
