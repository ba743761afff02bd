/*
 * Turns an SDL key press into a KeyStroke and hands it to mapKeyStroke, whose answer is returned
 * unchanged. The scan code and the key code are looked up separately, each in its own constant
 * table, so a stroke may carry a place, a meaning, both or neither. Return has only the meaning
 * "Enter", while the keypad's Enter has only the place "NumpadEnter". No state is kept between
 * calls.
 */
#include "platform/sdl/key_mapping.h"

#include <array>
#include <string_view>

namespace quib {

namespace {

// The places the keyboard table knows, in its names.
struct Place {
  SDL_Scancode scancode;
  std::string_view name;
};
// Each scan code stands here once, but a name may repeat: NONUSHASH and BACKSLASH both give
// "Backslash". The size must follow the number of rows, as too small a number does not compile.
constexpr std::array<Place, 66> kPlaces{{
    {SDL_SCANCODE_A, "KeyA"},
    {SDL_SCANCODE_B, "KeyB"},
    {SDL_SCANCODE_C, "KeyC"},
    {SDL_SCANCODE_D, "KeyD"},
    {SDL_SCANCODE_E, "KeyE"},
    {SDL_SCANCODE_F, "KeyF"},
    {SDL_SCANCODE_G, "KeyG"},
    {SDL_SCANCODE_H, "KeyH"},
    {SDL_SCANCODE_I, "KeyI"},
    {SDL_SCANCODE_J, "KeyJ"},
    {SDL_SCANCODE_K, "KeyK"},
    {SDL_SCANCODE_L, "KeyL"},
    {SDL_SCANCODE_M, "KeyM"},
    {SDL_SCANCODE_N, "KeyN"},
    {SDL_SCANCODE_O, "KeyO"},
    {SDL_SCANCODE_P, "KeyP"},
    {SDL_SCANCODE_Q, "KeyQ"},
    {SDL_SCANCODE_R, "KeyR"},
    {SDL_SCANCODE_S, "KeyS"},
    {SDL_SCANCODE_T, "KeyT"},
    {SDL_SCANCODE_U, "KeyU"},
    {SDL_SCANCODE_V, "KeyV"},
    {SDL_SCANCODE_W, "KeyW"},
    {SDL_SCANCODE_X, "KeyX"},
    {SDL_SCANCODE_Y, "KeyY"},
    {SDL_SCANCODE_Z, "KeyZ"},
    {SDL_SCANCODE_1, "Digit1"},
    {SDL_SCANCODE_2, "Digit2"},
    {SDL_SCANCODE_3, "Digit3"},
    {SDL_SCANCODE_4, "Digit4"},
    {SDL_SCANCODE_5, "Digit5"},
    {SDL_SCANCODE_6, "Digit6"},
    {SDL_SCANCODE_7, "Digit7"},
    {SDL_SCANCODE_8, "Digit8"},
    {SDL_SCANCODE_9, "Digit9"},
    {SDL_SCANCODE_0, "Digit0"},
    {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equal"},
    {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"},
    {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"},
    {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_KP_0, "Numpad0"},
    {SDL_SCANCODE_KP_1, "Numpad1"},
    {SDL_SCANCODE_KP_2, "Numpad2"},
    {SDL_SCANCODE_KP_3, "Numpad3"},
    {SDL_SCANCODE_KP_4, "Numpad4"},
    {SDL_SCANCODE_KP_5, "Numpad5"},
    {SDL_SCANCODE_KP_6, "Numpad6"},
    {SDL_SCANCODE_KP_7, "Numpad7"},
    {SDL_SCANCODE_KP_8, "Numpad8"},
    {SDL_SCANCODE_KP_9, "Numpad9"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
}};

// The keys without a character, by their SDL key code.
struct Meaning {
  SDL_Keycode sym;
  std::string_view name;
};
constexpr std::array<Meaning, 26> kMeanings{{
    {SDLK_RETURN, "Enter"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_UP, "ArrowUp"},
    {SDLK_DOWN, "ArrowDown"},
    {SDLK_LEFT, "ArrowLeft"},
    {SDLK_RIGHT, "ArrowRight"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_INSERT, "Insert"},
    {SDLK_DELETE, "Delete"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
}};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

// Searches the table from the front and gives an empty name for a scan code it lacks, such as that
// of an arrow key, which is known by its meaning alone.
std::string_view placeName(SDL_Scancode scancode) {
  for (const Place& place : kPlaces) {
    if (place.scancode == scancode) return place.name;
  }
  return {};
}

std::string_view meaningName(SDL_Keycode sym) {
  // SDL's letter key codes run without a gap from a to z, so the difference is an index: SDLK_c -
  // SDLK_a is 2, and one character from there is "c". The view points into a constant, so it
  // outlives the call.
  if (sym >= SDLK_a && sym <= SDLK_z) return kLetters.substr(static_cast<std::size_t>(sym - SDLK_a), 1);
  for (const Meaning& meaning : kMeanings) {
    if (meaning.sym == sym) return meaning.name;
  }
  // Digits and punctuation end here with no meaning, and their place must identify them.
  return {};
}

}  // namespace

KeyEffect mapSdlKey(const SDL_Keysym& key) {
  KeyStroke stroke;
  stroke.place = placeName(key.scancode);
  // The key code follows the user's layout: on a French keyboard the key at "KeyQ" has the meaning
  // "a". It stays lower case under Shift, which is why the modifiers travel separately.
  stroke.meaning = meaningName(key.sym);
  stroke.shift = (key.mod & KMOD_SHIFT) != 0;
  stroke.capsLock = (key.mod & KMOD_CAPS) != 0;
  stroke.numLock = (key.mod & KMOD_NUM) != 0;
  stroke.alt = (key.mod & KMOD_ALT) != 0;
  // The GUI keys and the mode key (AltGr) count as control too. Each mask covers several bits, so
  // a key on either side is enough.
  stroke.control = (key.mod & (KMOD_CTRL | KMOD_GUI | KMOD_MODE)) != 0;
  return mapKeyStroke(stroke);
}

}  // namespace quib
