#pragma once

#include <SDL.h>

#include "app/controls/keyboard_table.h"

namespace quib {

// What an SDL key press means to the window, by the keyboard table every
// front end shares: SDL's scan code gives the key's place, its key code the
// meaning the user's layout gives it.
KeyEffect mapSdlKey(const SDL_Keysym& key);

}  // namespace quib
