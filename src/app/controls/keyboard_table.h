#pragma once

#include <string_view>

#include "host/keyboard.h"

namespace quib {

// One key press as a front end sees it, named as a web page's keyboard events
// name it, so that every front end hands the same names to the one table
// below. `place` is where the key sits on a US keyboard ("KeyA", "Digit1",
// "Numpad7", "ArrowUp": the event's `code`); `meaning` is what the user's
// layout makes of it: a key that types no character by its name ("Enter",
// "Escape", "ArrowUp", "F1": the event's `key`), a letter as that letter in
// lower case, anything else empty or as it comes.
struct KeyStroke {
  std::string_view place;
  std::string_view meaning;
  bool shift = false;
  bool capsLock = false;
  bool numLock = false;
  bool alt = false;
  bool control = false;  // Ctrl, the Windows or Command key, AltGr
};

// What one key press means to a front end: a key for the PC, the full-screen
// toggle or a screenshot (which the game never sees), or nothing (modifiers
// alone, keys the PC keyboard has no code for, Ctrl and Alt chords).
struct KeyEffect {
  enum class Kind { None, PcKey, ToggleFullScreen, Screenshot };
  Kind kind = Kind::None;
  KeyPress key{};  // for PcKey; its stamp is left 0
};

// The PC's character and scan code for a key press. Letters follow the user's
// layout (so the Y of a German keyboard answers a Y/N prompt); digits and
// punctuation follow the key's place on a US keyboard, which is what the PC's
// BIOS did and keeps the digits reachable on every layout. Shift and Caps Lock
// act as on the PC: Caps Lock turns letters only, and Shift undoes it. The
// keypad gives its characters with Num Lock on (Shift inverting it) and the
// cursor keys with it off; keypad "+" keeps its own scan code 78. F11 and
// Alt+Enter toggle full screen, F12 takes a screenshot.
KeyEffect mapKeyStroke(const KeyStroke& stroke);

}  // namespace quib
