/*
 * Sorts one key stroke through a fixed series of tests, and the first that matches gives the
 * effect: front-end commands, then chords, the keypad by place, control keys by meaning, letters
 * by meaning, and at last the typing keys by place. The order matters, because one stroke can fit
 * several tables. The tables are constant and no state is kept between strokes, so the modifiers
 * have to come with each stroke.
 */
#include "app/controls/keyboard_table.h"

#include <array>
#include <cstdint>

#include "host/key_names.h"

namespace quib {

namespace {

// The keys that type a character, by their place on a US keyboard. The key
// beside the left Shift of a European keyboard types what Backslash does.
struct TypingKey {
  std::string_view place;
  char plain;
  char shifted;
};
constexpr std::array<TypingKey, 49> kTypingKeys{{
    {"Digit1", '1', '!'},      {"Digit2", '2', '@'},       {"Digit3", '3', '#'},         {"Digit4", '4', '$'},
    {"Digit5", '5', '%'},      {"Digit6", '6', '^'},       {"Digit7", '7', '&'},         {"Digit8", '8', '*'},
    {"Digit9", '9', '('},      {"Digit0", '0', ')'},       {"Minus", '-', '_'},          {"Equal", '=', '+'},
    {"BracketLeft", '[', '{'}, {"BracketRight", ']', '}'}, {"Semicolon", ';', ':'},      {"Quote", '\'', '"'},
    {"Backquote", '`', '~'},   {"Backslash", '\\', '|'},   {"IntlBackslash", '\\', '|'}, {"Comma", ',', '<'},
    {"Period", '.', '>'},      {"Slash", '/', '?'},        {"Space", ' ', ' '},          {"KeyA", 'a', 'A'},
    {"KeyB", 'b', 'B'},        {"KeyC", 'c', 'C'},         {"KeyD", 'd', 'D'},           {"KeyE", 'e', 'E'},
    {"KeyF", 'f', 'F'},        {"KeyG", 'g', 'G'},         {"KeyH", 'h', 'H'},           {"KeyI", 'i', 'I'},
    {"KeyJ", 'j', 'J'},        {"KeyK", 'k', 'K'},         {"KeyL", 'l', 'L'},           {"KeyM", 'm', 'M'},
    {"KeyN", 'n', 'N'},        {"KeyO", 'o', 'O'},         {"KeyP", 'p', 'P'},           {"KeyQ", 'q', 'Q'},
    {"KeyR", 'r', 'R'},        {"KeyS", 's', 'S'},         {"KeyT", 't', 'T'},           {"KeyU", 'u', 'U'},
    {"KeyV", 'v', 'V'},        {"KeyW", 'w', 'W'},         {"KeyX", 'x', 'X'},           {"KeyY", 'y', 'Y'},
    {"KeyZ", 'z', 'Z'},
}};

// Keys without a character, by their meaning: code 0 and the scan code, or a
// control character.
struct ControlKey {
  std::string_view meaning;
  std::uint8_t code;
  std::uint8_t scan;
};
constexpr std::array<ControlKey, 24> kControlKeys{{
    {"Enter", 13, 28},    {"Escape", 27, 1},    {"Backspace", 8, 14},  {"Tab", 9, 15},    {"ArrowUp", 0, 72},
    {"ArrowDown", 0, 80}, {"ArrowLeft", 0, 75}, {"ArrowRight", 0, 77}, {"Home", 0, 71},   {"End", 0, 79},
    {"PageUp", 0, 73},    {"PageDown", 0, 81},  {"Insert", 0, 82},     {"Delete", 0, 83}, {"F1", 0, 59},
    {"F2", 0, 60},        {"F3", 0, 61},        {"F4", 0, 62},         {"F5", 0, 63},     {"F6", 0, 64},
    {"F7", 0, 65},        {"F8", 0, 66},        {"F9", 0, 67},         {"F10", 0, 68},
}};

// The keypad: its character with Num Lock, its cursor key without (code 0 there
// means the key does nothing without Num Lock, as the 5 in the middle).
struct PadKey {
  std::string_view place;
  char character;
  std::uint8_t scan;
  std::uint8_t cursorScan;
};
constexpr std::array<PadKey, 11> kPadDigits{{
    {"Numpad7", '7', 71, 71},
    {"Numpad8", '8', 72, 72},
    {"Numpad9", '9', 73, 73},
    {"Numpad4", '4', 75, 75},
    {"Numpad5", '5', 76, 0},
    {"Numpad6", '6', 77, 77},
    {"Numpad1", '1', 79, 79},
    {"Numpad2", '2', 80, 80},
    {"Numpad3", '3', 81, 81},
    {"Numpad0", '0', 82, 82},
    {"NumpadDecimal", '.', 83, 83},
}};
// These answer the same whatever Num Lock and Shift say, so their cursorScan is not read.
constexpr std::array<PadKey, 5> kPadOperators{{
    {"NumpadAdd", '+', 78, 0},
    {"NumpadSubtract", '-', 74, 0},
    {"NumpadMultiply", '*', 55, 0},
    {"NumpadDivide", '/', 53, 0},
    {"NumpadEnter", '\r', 28, 0},
}};

KeyEffect pcKey(std::uint8_t code, std::uint8_t scan) {
  return KeyEffect{KeyEffect::Kind::PcKey, KeyPress{code, scan, 0}};
}

// The scan code is looked up from the character, which is why the typing table holds none.
KeyEffect typed(char c) { return pcKey(static_cast<std::uint8_t>(c), scanCodeOfCharacter(c)); }

}  // namespace

KeyEffect mapKeyStroke(const KeyStroke& stroke) {
  // Either name is enough, so Alt with the keypad's Enter toggles full screen too.
  const bool enter = stroke.meaning == "Enter" || stroke.place == "NumpadEnter";
  // This has to come before the chord test below, which would swallow Alt+Enter. F11 and F12 also
  // work while Ctrl or Alt is held.
  if (stroke.meaning == "F11" || (stroke.alt && enter)) return KeyEffect{KeyEffect::Kind::ToggleFullScreen, {}};
  if (stroke.meaning == "F12") return KeyEffect{KeyEffect::Kind::Screenshot, {}};
  if (stroke.alt || stroke.control) return {};

  // The keypad goes by place before any meaning is looked at. Otherwise a keypad key whose meaning
  // is "Home" would match the control keys even when Num Lock and Shift ask for its digit.
  for (const PadKey& pad : kPadOperators) {
    if (stroke.place == pad.place) return pcKey(static_cast<std::uint8_t>(pad.character), pad.scan);
  }
  for (const PadKey& pad : kPadDigits) {
    if (stroke.place != pad.place) continue;
    // Num Lock and Shift cancel each other. Numpad7 with just one of them gives '7' with scan code
    // 71; with both or neither it gives code 0 with scan code 71.
    if (stroke.numLock != stroke.shift) return pcKey(static_cast<std::uint8_t>(pad.character), pad.scan);
    if (pad.cursorScan == 0) return {};
    return pcKey(0, pad.cursorScan);
  }
  for (const ControlKey& control : kControlKeys) {
    if (stroke.meaning == control.meaning) return pcKey(control.code, control.scan);
  }

  // Shift and Caps Lock together give small letters again.
  const bool capitals = stroke.shift != stroke.capsLock;
  // Only a single byte from a to z counts as a letter of the layout. A longer meaning, such as an
  // accented letter in UTF-8, falls through to the table by place.
  if (stroke.meaning.size() == 1 && stroke.meaning[0] >= 'a' && stroke.meaning[0] <= 'z') {
    const char letter = stroke.meaning[0];
    // Capitals lie 32 below the small letters in ASCII: 'y' is 121 and 'Y' is 89.
    return typed(capitals ? static_cast<char>(letter - 32) : letter);
  }
  for (const TypingKey& typing : kTypingKeys) {
    if (stroke.place != typing.place) continue;
    // A letter key gets here when its meaning was not a plain small letter. It still obeys Caps
    // Lock, while the other keys look at Shift alone: Digit1 with Caps Lock stays '1' and with
    // Shift becomes '!'.
    const bool letter = typing.plain >= 'a' && typing.plain <= 'z';
    return typed((letter ? capitals : stroke.shift) ? typing.shifted : typing.plain);
  }
  return {};
}

}  // namespace quib
