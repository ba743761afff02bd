#pragma once

#include <SDL.h>

#include "host/keyboard.h"

namespace quib {

// What one SDL key press means to the window: a key for the PC, the full-screen
// toggle or a screenshot (which the game never sees), or nothing (modifiers
// alone, keys the PC keyboard has no code for, Ctrl and Alt chords).
struct KeyEffect {
  enum class Kind { None, PcKey, ToggleFullScreen, Screenshot };
  Kind kind = Kind::None;
  KeyPress key{};  // for PcKey; its stamp is left 0
};

// The PC's character and scan code for an SDL key press. Letters follow the
// user's layout (so the Y of a German keyboard answers a Y/N prompt); digits and
// punctuation follow the key's place on a US keyboard, which is what the PC's
// BIOS did and keeps the digits reachable on every layout. Shift and Caps Lock
// act as on the PC: Caps Lock turns letters only, and Shift undoes it. The
// keypad gives its characters with Num Lock on (Shift inverting it) and the
// cursor keys with it off; keypad "+" keeps its own scan code 78.
KeyEffect mapSdlKey(const SDL_Keysym& key);

}  // namespace quib
