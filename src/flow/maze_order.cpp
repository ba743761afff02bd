#include "flow/maze_order.h"

#include <algorithm>

#include "flow/clock_draw.h"
#include "host/pc.h"
#include "state/game.h"

namespace quib {

void drawMazeOrder(Game& game) {
  auto& order = game.state.mazeOrder;
  order[1] = clockDraw(game.pc, 12);
  // Every draw, a discarded one too, reseeds from the clock first. The reseed
  // keeps the generator's low bits, so draws within one clock second differ
  // and the order fills up.
  for (std::ptrdiff_t count = 1; count < 12;) {
    const std::int16_t maze = clockDraw(game.pc, 12);
    const auto filled = order.begin() + 1;
    if (std::find(filled, filled + count, maze) == filled + count) order[static_cast<std::size_t>(++count)] = maze;
  }
}

}  // namespace quib
