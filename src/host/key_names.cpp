/*
 * Translates between key names, characters and scan codes by searching two small tables from the
 * front. keyFromName and keyName share the table of named keys; printable characters get their
 * scan code from the keyboard rows.
 */
#include "host/key_names.h"

#include <array>
#include <cstring>

namespace quib {

namespace {

struct NamedKey {
  const char* name;
  std::uint8_t code;
  std::uint8_t scan;
};

constexpr std::array<NamedKey, 24> kNamedKeys{{
    {"Space", 32, 57}, {"Enter", 13, 28}, {"Esc", 27, 1},   {"Backspace", 8, 14}, {"Tab", 9, 15},  {"Up", 0, 72},
    {"Down", 0, 80},   {"Left", 0, 75},   {"Right", 0, 77}, {"PgUp", 0, 73},      {"PgDn", 0, 81}, {"Home", 0, 71},
    {"End", 0, 79},    {"Ins", 0, 82},    {"Del", 0, 83},   {"F1", 0, 59},        {"F2", 0, 60},   {"F3", 0, 61},
    {"F4", 0, 62},     {"F5", 0, 63},     {"F6", 0, 64},    {"F7", 0, 65},        {"F8", 0, 66},   {"F9", 0, 67},
}};
// Not part of the table, so both lookups test for it separately after their loop.
constexpr NamedKey kF10{"F10", 0, 68};

// Rows of the US keyboard with their first scan code; unshifted, then shifted.
struct KeyRow {
  // A key's scan code is this plus its place in the row: "s" is at place 1 of the row from 30, so
  // 31.
  std::uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
// The backslash stands before "z" because its code, 43, comes right before that row's 44.
constexpr std::array<KeyRow, 4> kRows{{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};

}  // namespace

std::uint8_t scanCodeOfCharacter(char c) {
  if (c == ' ') return 57;
  for (const auto& row : kRows) {
    for (const char* set : {row.plain, row.shifted}) {
      // strchr also finds the closing null of a string, so a null character must be ruled out or
      // it would get a scan code.
      if (const char* at = std::strchr(set, c); at != nullptr && c != '\0') {
        return static_cast<std::uint8_t>(row.firstScan + (at - set));
      }
    }
  }
  return 0;
}

std::optional<KeyPress> keyFromName(std::string_view name) {
  for (const auto& key : kNamedKeys) {
    if (name == key.name) return KeyPress{key.code, key.scan, 0};
  }
  if (name == kF10.name) return KeyPress{kF10.code, kF10.scan, 0};
  // The space character is not accepted here; it goes by the name "Space".
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
    const std::uint8_t scan = scanCodeOfCharacter(name[0]);
    if (scan != 0) return KeyPress{static_cast<std::uint8_t>(name[0]), scan, 0};
  }
  return std::nullopt;
}

std::string keyName(std::uint8_t code, std::uint8_t scan) {
  for (const auto& key : kNamedKeys) {
    if (code == key.code && scan == key.scan) return key.name;
  }
  if (code == kF10.code && scan == kF10.scan) return kF10.name;
  // The scan code is not looked at here, so a printable character keeps its name whichever key
  // typed it.
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return {};
}

}  // namespace quib
