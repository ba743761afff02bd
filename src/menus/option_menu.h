#pragma once

namespace quib {

struct Game;

// O during play: the speed and snow suppression; it saves and restores the screen itself.
void optionMenu(Game& game);

}  // namespace quib
