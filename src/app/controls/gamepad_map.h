#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "host/keyboard.h"

namespace quib {

// The buttons of a gamepad by their place on it, as SDL's game controllers
// and the browser's standard gamepad both name them: A is the lowest of the
// four face buttons, B the right one, X the left one, Y the top one.
enum class PadButton {
  A,
  B,
  X,
  Y,
  LeftShoulder,
  RightShoulder,
  LeftTrigger,
  RightTrigger,
  Back,
  Start,
  LeftStick,
  RightStick,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Guide,
};

inline constexpr std::size_t kPadButtons = 17;

// What a button does.
enum class PadAction {
  Nothing,  // left to the system (Guide) or too easily pressed by mistake
  Key,      // types its key, exactly as the keyboard would
  Picker,   // opens the key picker, or closes it
};

// One row of the mapping: the button, its name, its index in the browser's
// standard gamepad layout, and the key it types (a name as a script writes
// it: "Space", "Up", "Q").
struct PadBinding {
  PadButton button;
  std::string_view name;
  int standardIndex;
  PadAction action;
  std::string_view key;
  std::string_view use;  // what the key does, for the player
};

// The one mapping of gamepad buttons to keys, shared by every front end.
// The D-pad and the left stick are the arrow keys: they steer in play,
// scroll the instructions and move the key picker's choice.
extern const std::array<PadBinding, kPadButtons> kPadBindings;

const PadBinding& padBinding(PadButton button);

// The key a button types, when it types one.
std::optional<KeyPress> padKey(PadButton button);

// The left stick counts as pushed once it is this far out of the middle (of
// 1), and as let go once it is back within kStickLetGo: a stick resting a
// little off centre types nothing, and one held out types its arrow once.
inline constexpr float kStickPush = 0.5f;
inline constexpr float kStickLetGo = 0.35f;
// The triggers count as pressed from half way and as let go below a quarter.
inline constexpr float kTriggerPress = 0.5f;
inline constexpr float kTriggerLetGo = 0.25f;

}  // namespace quib
