// The browser tests' reference for integer scaling: the window's rule for
// each "windowWidth windowHeight pictureWidth pictureHeight" line of the
// input, one answer a line: "across down", or "-" where no blocks fit.
#include <cstdio>
#include <optional>

#include "platform/sdl/integer_layout.h"

int main() {
  int windowWidth = 0, windowHeight = 0, pictureWidth = 0, pictureHeight = 0;
  while (std::scanf("%d %d %d %d", &windowWidth, &windowHeight, &pictureWidth, &pictureHeight) == 4) {
    const std::optional<quib::IntegerBlocks> blocks =
        quib::integerBlocks(windowWidth, windowHeight, pictureWidth, pictureHeight);
    if (blocks) {
      std::printf("%d %d\n", blocks->across, blocks->down);
    } else {
      std::printf("-\n");
    }
  }
  return 0;
}
