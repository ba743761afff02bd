/*
 * Checks how a browser's key event becomes the character and scan code a PC keyboard would give,
 * and which strokes the front end keeps for itself. A table of strokes is run through mapKeyStroke
 * and compared by a shared helper; a second test looks only at the kind of effect.
 */
#include "app/controls/keyboard_table.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/key_effects.h"

namespace quib {
namespace {

// Key presses as a browser reports them: the event's code, its key, and the
// modifiers it carries.
struct StrokeCase {
  const char* what;
  KeyStroke stroke;
  int code;  // -1: nothing reaches the game
  int scan;
};

KeyStroke stroke(std::string_view place, std::string_view meaning) { return KeyStroke{place, meaning}; }
// Takes and returns a copy, so it can be wrapped around stroke() inside the table.
KeyStroke shifted(KeyStroke key) {
  key.shift = true;
  return key;
}
KeyStroke numLocked(KeyStroke key) {
  key.numLock = true;
  return key;
}

// The meaning decides where it names a PC key: KeyY meaning z gives z with scan code 44. Where it
// doesn't, the place decides, as for the Russian letter on KeyE (e, 18) and the French & on Digit1
// (1, 2). Keys without a character have code 0 and are told apart by scan code.
const std::vector<StrokeCase> kStrokes = {
    {"e", stroke("KeyE", "e"), 'e', 18},
    {"E with shift (the browser says E)", shifted(stroke("KeyE", "e")), 'E', 18},
    {"z on a German keyboard", stroke("KeyY", "z"), 'z', 44},
    {"e on a Russian keyboard", stroke("KeyE", "\xd1\x83"), 'e', 18},
    {"1 on a French keyboard", stroke("Digit1", "&"), '1', 2},
    {"plus from the main row", shifted(stroke("Equal", "+")), '+', 13},
    {"plus from the keypad", stroke("NumpadAdd", "+"), '+', 78},
    {"keypad 8 without Num Lock (the browser says ArrowUp)", stroke("Numpad8", "ArrowUp"), 0, 72},
    {"keypad 8 with Num Lock", numLocked(stroke("Numpad8", "8")), '8', 72},
    {"keypad Enter", stroke("NumpadEnter", "Enter"), 13, 28},
    {"Space", stroke("Space", " "), 32, 57},
    {"Backspace", stroke("Backspace", "Backspace"), 8, 14},
    {"PgDn", stroke("PageDown", "PageDown"), 0, 81},
    {"F10", stroke("F10", "F10"), 0, 68},
    {"Escape where the layout puts it on Caps Lock", stroke("CapsLock", "Escape"), 27, 1},
    {"Shift alone", stroke("ShiftLeft", "Shift"), -1, 0},
    {"a key the PC lacks", stroke("AudioVolumeUp", "AudioVolumeUp"), -1, 0},
};

TEST(KeyboardTable, GivesThePcCharacterAndScanCodes) {
  for (const StrokeCase& c : kStrokes) {
    // Names the stroke when a check inside the helper fails.
    SCOPED_TRACE(c.what);
    testing::expectPcKey(mapKeyStroke(c.stroke), c.code, c.scan);
  }
}

TEST(KeyboardTable, FrontEndKeysAndChordsNeverReachTheGame) {
  // Alt is what makes the difference: keypad Enter without it types code 13 in the table above.
  KeyStroke altEnter = stroke("Enter", "Enter");
  altEnter.alt = true;
  KeyStroke control = stroke("KeyR", "r");
  control.control = true;
  KeyStroke altE = stroke("KeyE", "e");
  altE.alt = true;
  EXPECT_EQ(mapKeyStroke(altEnter).kind, KeyEffect::Kind::ToggleFullScreen);
  EXPECT_EQ(mapKeyStroke(stroke("F11", "F11")).kind, KeyEffect::Kind::ToggleFullScreen);
  EXPECT_EQ(mapKeyStroke(shifted(stroke("F12", "F12"))).kind, KeyEffect::Kind::Screenshot);
  EXPECT_EQ(mapKeyStroke(control).kind, KeyEffect::Kind::None);
  EXPECT_EQ(mapKeyStroke(altE).kind, KeyEffect::Kind::None);
}

}  // namespace
}  // namespace quib
