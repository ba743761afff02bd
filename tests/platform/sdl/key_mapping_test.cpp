/*
 * Checks how SDL key presses become the character and scan codes of a PC keyboard, or an action of
 * the window such as full screen or a screenshot. A table pairs a key's place, its symbol and the
 * modifiers with the expected codes, and further tests cover the window's own keys. A last sweep
 * over all scan codes makes sure that whatever reaches the game can be written to a recording by
 * name and read back.
 */
#include "platform/sdl/key_mapping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/key_names.h"
#include "support/key_effects.h"

namespace quib {
namespace {

// The place is where the key sits on the keyboard, the symbol what the user's layout puts there;
// the two differ on a German or French keyboard. A code of 0 stands for a key without a character,
// such as an arrow, which the game tells by its scan code.
struct KeyCase {
  const char* what;
  SDL_Scancode place;
  SDL_Keycode sym;
  Uint16 mod;
  int code;  // -1: nothing reaches the game
  int scan;
};

// Starts from zeros, so the fields of SDL's struct that are not set here hold no chance values.
SDL_Keysym keysym(SDL_Scancode place, SDL_Keycode sym, Uint16 mod) {
  SDL_Keysym key{};
  key.scancode = place;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// A Latin letter goes by the symbol, and its scan code follows the letter: z from the place of Y
// gives 44, the PC's code for Z. Where the symbol is no Latin letter the place decides, so a
// Russian layout still gives e and a French one 1. Caps Lock turns letters only and shift undoes
// it. On the keypad shift reverses Num Lock: 8 is a digit with exactly one of the two and Up with
// both or neither. Ctrl, Alt or the Windows key keep a letter from the game.
const std::vector<KeyCase> kCases = {
    {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'a', 30},
    {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 'A', 30},
    {"right shift a", SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT, 'A', 30},
    {"caps a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, 'A', 30},
    {"caps shift a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 'a', 30},
    {"e", SDL_SCANCODE_E, SDLK_e, KMOD_NONE, 'e', 18},
    {"d", SDL_SCANCODE_D, SDLK_d, KMOD_NONE, 'd', 32},
    {"s", SDL_SCANCODE_S, SDLK_s, KMOD_NONE, 's', 31},
    {"S", SDL_SCANCODE_S, SDLK_s, KMOD_LSHIFT, 'S', 31},
    {"f", SDL_SCANCODE_F, SDLK_f, KMOD_NONE, 'f', 33},
    {"g", SDL_SCANCODE_G, SDLK_g, KMOD_NONE, 'g', 34},
    {"G", SDL_SCANCODE_G, SDLK_g, KMOD_CAPS, 'G', 34},
    {"z on a German keyboard", SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, 'z', 44},
    {"Y on a German keyboard", SDL_SCANCODE_Z, SDLK_y, KMOD_LSHIFT, 'Y', 21},
    {"e on a Russian keyboard", SDL_SCANCODE_E, 0x0443, KMOD_NONE, 'e', 18},
    {"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, '1', 2},
    {"caps 1", SDL_SCANCODE_1, SDLK_1, KMOD_CAPS, '1', 2},
    {"shift 1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, '!', 2},
    {"2", SDL_SCANCODE_2, SDLK_2, KMOD_NONE, '2', 3},
    {"1 on a French keyboard", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1', 2},
    {"0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0', 11},
    {"shift 9", SDL_SCANCODE_9, SDLK_9, KMOD_LSHIFT, '(', 10},
    {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, '-', 12},
    {"underscore", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LSHIFT, '_', 12},
    {"equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, '=', 13},
    {"plus from the main row", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT, '+', 13},
    {"plus from the keypad", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, '+', 78},
    {"plus from the keypad, Num Lock", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, '+', 78},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, '-', 74},
    {"keypad times", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, '*', 55},
    {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, '/', 53},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 13, 28},
    {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, '8', 72},
    {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, 0, 72},
    {"keypad 8, Num Lock and shift", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, 0, 72},
    {"keypad 8, shift", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT, '8', 72},
    {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, 0, 81},
    {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, -1, 0},
    {"keypad 5, Num Lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, '5', 76},
    {"keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, 0, 83},
    {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, ';', 39},
    {"colon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LSHIFT, ':', 39},
    {"quote", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LSHIFT, '"', 40},
    {"tilde", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_LSHIFT, '~', 41},
    {"brace", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LSHIFT, '{', 26},
    {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_NONE, '\\', 43},
    {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE, ',', 51},
    {"greater", SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LSHIFT, '>', 52},
    {"question mark", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, '?', 53},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32, 57},
    {"shift Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LSHIFT, 32, 57},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13, 28},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27, 1},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8, 14},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9, 15},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0, 72},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 0, 80},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 0, 75},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 0, 77},
    {"shift Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, 0, 72},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 0, 71},
    {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, 0, 79},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, 0, 73},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, 0, 81},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, 0, 82},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, 0, 83},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0, 59},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, 0, 63},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, 0, 68},
    {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, -1, 0},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, -1, 0},
    {"Ctrl c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, -1, 0},
    {"Alt e", SDL_SCANCODE_E, SDLK_e, KMOD_LALT, -1, 0},
    {"Windows key e", SDL_SCANCODE_E, SDLK_e, KMOD_LGUI, -1, 0},
};

TEST(SdlKeys, GiveThePcCharacterAndScanCodes) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The table's -1 is passed on as it stands, so the cases in which nothing reaches the game
    // take the same path as the others.
    testing::expectPcKey(mapSdlKey(keysym(c.place, c.sym, c.mod)), c.code, c.scan);
  }
}

TEST(SdlKeys, AltEnterAndF11ToggleFullScreenOnly) {
  // Enter needs Alt to toggle, since without it both Enter keys are the game's key 13. F11 toggles
  // with or without shift.
  const std::vector<SDL_Keysym> toggles = {
      keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),     keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT),
      keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT), keysym(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE),
      keysym(SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT),
  };
  for (const SDL_Keysym& key : toggles) {
    EXPECT_EQ(mapSdlKey(key).kind, KeyEffect::Kind::ToggleFullScreen) << key.sym << " mod " << key.mod;
  }
}

TEST(SdlKeys, F12TakesAScreenshotWithOrWithoutModifiers) {
  // Ctrl and Alt are in the list because they stop a letter from being typed, yet must not stop
  // the screenshot.
  for (const Uint16 mod : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_CAPS}) {
    EXPECT_EQ(mapSdlKey(keysym(SDL_SCANCODE_F12, SDLK_F12, mod)).kind, KeyEffect::Kind::Screenshot) << mod;
  }
  EXPECT_EQ(mapSdlKey(keysym(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE)).kind, KeyEffect::Kind::ToggleFullScreen);
  // F10 is the last function key here that still belongs to the game.
  EXPECT_EQ(mapSdlKey(keysym(SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE)).kind, KeyEffect::Kind::PcKey);
}

// Every key that reaches the game must be one a recording can name, and the
// name must give back the same character when the recording is replayed.
TEST(SdlKeys, EveryKeyCanBeRecorded) {
  // Ctrl, Alt and the Windows key are left out, as letters held with them do not reach the game.
  const std::vector<Uint16> states = {KMOD_NONE, KMOD_LSHIFT, KMOD_CAPS, KMOD_NUM, KMOD_NUM | KMOD_LSHIFT};
  int keys = 0;
  for (int place = 0; place < SDL_NUM_SCANCODES; ++place) {
    const auto scancode = static_cast<SDL_Scancode>(place);
    // Each place is tried with two symbols. The first is the scan code marked as a keycode, which
    // stands for no character, so the place has to decide. The second is q on every key, as if a
    // layout had put a letter there.
    for (const SDL_Keycode sym : {SDL_SCANCODE_TO_KEYCODE(scancode), static_cast<SDL_Keycode>(SDLK_q)}) {
      for (const Uint16 mod : states) {
        const KeyEffect effect = mapSdlKey(keysym(scancode, sym, mod));
        // Keys that do nothing and keys that act on the window are never recorded, so they need no
        // name.
        if (effect.kind != KeyEffect::Kind::PcKey) continue;
        ++keys;
        const std::string name = keyName(effect.key.code, effect.key.scan);
        ASSERT_FALSE(name.empty()) << "scancode " << place << " code " << int(effect.key.code);
        const auto replayed = keyFromName(name);
        ASSERT_TRUE(replayed.has_value()) << name;
        EXPECT_EQ(replayed->code, effect.key.code) << name;
        // The scan code is not compared for the keypad, because a name goes by the character: + is
        // 78 on the keypad but 13 in the main row, and one name cannot give back both.
        const bool keypad = scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
        if (!keypad) {
          EXPECT_EQ(replayed->scan, effect.key.scan) << name;
        }
      }
    }
  }
  // Guards the sweep itself: if the mapping sent nothing to the game, every round would be skipped
  // and the checks above would pass without having looked at a key.
  EXPECT_GT(keys, 300);
}

}  // namespace
}  // namespace quib
