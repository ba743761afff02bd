#pragma once

#include <string>

namespace quib {

// Shows a message that ends the game in a box of its own, for a player who
// started the game from a desktop and sees no terminal. Does nothing where no
// box can be shown.
void showFatalMessage(const std::string& text);

}  // namespace quib
