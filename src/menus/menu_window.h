#pragma once

#include <string_view>

namespace quib {

struct Game;

// The one box of the option menu and the special option menu: rows 11-16,
// columns 3-34, single frame, white title. Drawing it again blanks the page
// that was shown before.
void drawMenuWindow(Game& game, std::string_view title);

// Menu texts are white on the menu's blue.
void printMenuLine(Game& game, std::string_view text, int row, int column);

}  // namespace quib
