#include "platform/sdl/key_mapping.h"

#include <array>

#include "host/key_names.h"

namespace quib {

namespace {

// The keys that type a character, by their place on a US keyboard.
struct TypingKey {
  SDL_Scancode place;
  char plain;
  char shifted;
};
constexpr std::array<TypingKey, 50> kTypingKeys{{
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_SEMICOLON, ';', ':'},   {SDL_SCANCODE_APOSTROPHE, '\'', '"'},
    {SDL_SCANCODE_GRAVE, '`', '~'},       {SDL_SCANCODE_BACKSLASH, '\\', '|'},
    {SDL_SCANCODE_NONUSHASH, '\\', '|'},  {SDL_SCANCODE_NONUSBACKSLASH, '\\', '|'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_SPACE, ' ', ' '},
    {SDL_SCANCODE_A, 'a', 'A'},           {SDL_SCANCODE_B, 'b', 'B'},
    {SDL_SCANCODE_C, 'c', 'C'},           {SDL_SCANCODE_D, 'd', 'D'},
    {SDL_SCANCODE_E, 'e', 'E'},           {SDL_SCANCODE_F, 'f', 'F'},
    {SDL_SCANCODE_G, 'g', 'G'},           {SDL_SCANCODE_H, 'h', 'H'},
    {SDL_SCANCODE_I, 'i', 'I'},           {SDL_SCANCODE_J, 'j', 'J'},
    {SDL_SCANCODE_K, 'k', 'K'},           {SDL_SCANCODE_L, 'l', 'L'},
    {SDL_SCANCODE_M, 'm', 'M'},           {SDL_SCANCODE_N, 'n', 'N'},
    {SDL_SCANCODE_O, 'o', 'O'},           {SDL_SCANCODE_P, 'p', 'P'},
    {SDL_SCANCODE_Q, 'q', 'Q'},           {SDL_SCANCODE_R, 'r', 'R'},
    {SDL_SCANCODE_S, 's', 'S'},           {SDL_SCANCODE_T, 't', 'T'},
    {SDL_SCANCODE_U, 'u', 'U'},           {SDL_SCANCODE_V, 'v', 'V'},
    {SDL_SCANCODE_W, 'w', 'W'},           {SDL_SCANCODE_X, 'x', 'X'},
    {SDL_SCANCODE_Y, 'y', 'Y'},           {SDL_SCANCODE_Z, 'z', 'Z'},
}};

// Keys without a character: code 0 and the scan code, or a control character.
struct ControlKey {
  SDL_Keycode sym;
  std::uint8_t code;
  std::uint8_t scan;
};
constexpr std::array<ControlKey, 24> kControlKeys{{
    {SDLK_RETURN, 13, 28}, {SDLK_ESCAPE, 27, 1},   {SDLK_BACKSPACE, 8, 14}, {SDLK_TAB, 9, 15},    {SDLK_UP, 0, 72},
    {SDLK_DOWN, 0, 80},    {SDLK_LEFT, 0, 75},     {SDLK_RIGHT, 0, 77},     {SDLK_HOME, 0, 71},   {SDLK_END, 0, 79},
    {SDLK_PAGEUP, 0, 73},  {SDLK_PAGEDOWN, 0, 81}, {SDLK_INSERT, 0, 82},    {SDLK_DELETE, 0, 83}, {SDLK_F1, 0, 59},
    {SDLK_F2, 0, 60},      {SDLK_F3, 0, 61},       {SDLK_F4, 0, 62},        {SDLK_F5, 0, 63},     {SDLK_F6, 0, 64},
    {SDLK_F7, 0, 65},      {SDLK_F8, 0, 66},       {SDLK_F9, 0, 67},        {SDLK_F10, 0, 68},
}};

// The keypad: its character with Num Lock, its cursor key without (code 0 there
// means the key does nothing without Num Lock, as the 5 in the middle).
struct PadKey {
  SDL_Scancode place;
  char character;
  std::uint8_t scan;
  std::uint8_t cursorScan;
};
constexpr std::array<PadKey, 11> kPadDigits{{
    {SDL_SCANCODE_KP_7, '7', 71, 71},
    {SDL_SCANCODE_KP_8, '8', 72, 72},
    {SDL_SCANCODE_KP_9, '9', 73, 73},
    {SDL_SCANCODE_KP_4, '4', 75, 75},
    {SDL_SCANCODE_KP_5, '5', 76, 0},
    {SDL_SCANCODE_KP_6, '6', 77, 77},
    {SDL_SCANCODE_KP_1, '1', 79, 79},
    {SDL_SCANCODE_KP_2, '2', 80, 80},
    {SDL_SCANCODE_KP_3, '3', 81, 81},
    {SDL_SCANCODE_KP_0, '0', 82, 82},
    {SDL_SCANCODE_KP_PERIOD, '.', 83, 83},
}};
constexpr std::array<PadKey, 5> kPadOperators{{
    {SDL_SCANCODE_KP_PLUS, '+', 78, 0},
    {SDL_SCANCODE_KP_MINUS, '-', 74, 0},
    {SDL_SCANCODE_KP_MULTIPLY, '*', 55, 0},
    {SDL_SCANCODE_KP_DIVIDE, '/', 53, 0},
    {SDL_SCANCODE_KP_ENTER, '\r', 28, 0},
}};

KeyEffect pcKey(std::uint8_t code, std::uint8_t scan) {
  return KeyEffect{KeyEffect::Kind::PcKey, KeyPress{code, scan, 0}};
}

KeyEffect typed(char c) { return pcKey(static_cast<std::uint8_t>(c), scanCodeOfCharacter(c)); }

}  // namespace

KeyEffect mapSdlKey(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool enter = key.sym == SDLK_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  if (key.sym == SDLK_F11 || (alt && enter)) return KeyEffect{KeyEffect::Kind::ToggleFullScreen, {}};
  if (key.sym == SDLK_F12) return KeyEffect{KeyEffect::Kind::Screenshot, {}};
  if (alt || (key.mod & (KMOD_CTRL | KMOD_GUI | KMOD_MODE)) != 0) return {};

  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  for (const PadKey& pad : kPadOperators) {
    if (key.scancode == pad.place) return pcKey(static_cast<std::uint8_t>(pad.character), pad.scan);
  }
  for (const PadKey& pad : kPadDigits) {
    if (key.scancode != pad.place) continue;
    if (((key.mod & KMOD_NUM) != 0) != shift) return pcKey(static_cast<std::uint8_t>(pad.character), pad.scan);
    if (pad.cursorScan == 0) return {};
    return pcKey(0, pad.cursorScan);
  }
  for (const ControlKey& control : kControlKeys) {
    if (key.sym == control.sym) return pcKey(control.code, control.scan);
  }

  const bool capitals = shift != ((key.mod & KMOD_CAPS) != 0);
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    const char letter = static_cast<char>(key.sym);
    return typed(capitals ? static_cast<char>(letter - 32) : letter);
  }
  for (const TypingKey& typing : kTypingKeys) {
    if (key.scancode != typing.place) continue;
    const bool letter = typing.plain >= 'a' && typing.plain <= 'z';
    return typed((letter ? capitals : shift) ? typing.shifted : typing.plain);
  }
  return {};
}

}  // namespace quib
