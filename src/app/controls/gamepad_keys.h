#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "app/controls/gamepad_map.h"
#include "app/controls/key_picker.h"
#include "host/keyboard.h"

namespace quib {

// The axes of a gamepad that type keys: the left stick (an arrow key for
// each way it is pushed) and the two triggers (buttons once pressed far
// enough). Stick values run from -1 to 1, positive right and down; trigger
// values from 0 to 1.
enum class PadAxis { LeftX, LeftY, LeftTrigger, RightTrigger };

// What a front end that polls its pads (the browser's Gamepad API) reads of
// one at a moment: every button's value from 0 to 1 in the order of the
// standard gamepad (PadBinding::standardIndex; the triggers are buttons 6
// and 7 there), and the left stick.
struct PadReading {
  std::array<float, kPadButtons> buttons{};
  float leftX = 0;
  float leftY = 0;
};

// Turns what the players do with their gamepads into the keys of the PC's
// keyboard, after the mapping of kPadBindings, and runs the key picker. Any
// number of pads at once, each known by a number its front end gives it;
// all of them steer and all of them move the one picker. The keys it gives
// are plain key presses without a stamp: the front end stamps, records and
// delivers them as it does the keyboard's.
class GamepadKeys {
 public:
  // A pad plugged in, or taken away: what it held pushed is forgotten. When
  // the last one goes, the picker closes, for nothing could close it.
  void attach(int pad);
  void detach(int pad);

  // A button pressed down: buttons type on the way down, once, and their
  // way up does nothing.
  std::optional<KeyPress> press(int pad, PadButton button);
  // An axis moved to `value`.
  std::optional<KeyPress> move(int pad, PadAxis axis, float value);

  // A polled pad's new reading: the keys of what changed since its last
  // one, in the table's order, the stick's last. A button counts as down
  // from half way.
  std::vector<KeyPress> read(int pad, const PadReading& reading);

  // Every stick and trigger counts as let go, as when the player's attention
  // went elsewhere: one still held types again on its next move.
  void letGo();

  const KeyPicker& picker() const { return picker_; }

  // The touch screen's way to the same picker: a button opens or closes it,
  // and a touch on one of its keys types that key (the picker closes).
  void togglePicker();
  std::optional<KeyPress> touchPicker(double across, double down);

  // True once after the picker opened, closed or moved: the picture on the
  // screen must be drawn again.
  bool takePickerChange();

 private:
  enum class Way { None, Up, Down, Left, Right };
  struct Pad {
    float x = 0;
    float y = 0;
    Way stick = Way::None;
    bool leftTrigger = false;
    bool rightTrigger = false;
    std::array<bool, kPadButtons> down{};  // the buttons of the last reading
  };

  std::optional<KeyPress> act(PadButton button);
  std::optional<KeyPress> stickMoved(Pad& pad);
  std::optional<KeyPress> triggerMoved(bool& held, PadButton button, float value);

  std::map<int, Pad> pads_;
  KeyPicker picker_;
  bool pickerChanged_ = false;
};

}  // namespace quib
