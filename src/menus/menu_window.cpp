/*
 * Fixes the box, colours and snow flag for the menu pages, which supply only words and positions.
 */
#include "menus/menu_window.h"

#include <cstdint>

#include "host/pc.h"
#include "state/game.h"

namespace quib {

void drawMenuWindow(Game& game, std::string_view title) {
  game.windows.CWINDOW(11, 3, 16, 34, 1, 1, 0, 0, 0, 3, title, game.state.snowFlag);
}

// Row and column are screen cells, not offsets into the box, so text starts at row 11 or below.
void printMenuLine(Game& game, std::string_view text, int row, int column) {
  game.pc.GPRINT(text, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), 3, 0, game.state.snowFlag);
}

}  // namespace quib
