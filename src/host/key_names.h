#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/keyboard.h"

namespace quib {

// The keys a script or a recording can name: one printable character, or
// Space, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, Enter, Esc,
// Backspace, Tab, F1 to F10. Each maps to the character and scan code that a
// US keyboard gives the PC.
std::optional<KeyPress> keyFromName(std::string_view name);

// The name of a key for a recording; empty when the key has no name.
std::string keyName(std::uint8_t code, std::uint8_t scan);

// Scan code of the key that types a printable character (0 when none does).
std::uint8_t scanCodeOfCharacter(char c);

}  // namespace quib
