#include "app/controls/gamepad_map.h"

#include "host/key_names.h"

namespace quib {

// What the screens ask for most: any key (Space) at "Press Any Key to Begin"
// and after every hole, 1 or 2 for the length of the course, G to leave the
// instructions, Y or N at "Another game?", and in play the arrows, pause,
// help and the quit dialog. Everything else, the initials above all, comes
// from the key picker.
const std::array<PadBinding, kPadButtons> kPadBindings{{
    {PadButton::A, "A", 0, PadAction::Key, "Space", "Space: any key; begins a hole, goes on after one"},
    {PadButton::B, "B", 1, PadAction::Key, "N", "N: no; in play, forfeit the hole"},
    {PadButton::X, "X", 2, PadAction::Picker, "", "the key picker, for any other key"},
    {PadButton::Y, "Y", 3, PadAction::Key, "Y", "Y: yes"},
    {PadButton::LeftShoulder, "LB", 4, PadAction::Key, "1", "1: six random mazes; the first choice of a menu"},
    {PadButton::RightShoulder, "RB", 5, PadAction::Key, "2", "2: all twelve mazes; the second choice of a menu"},
    {PadButton::LeftTrigger, "LT", 6, PadAction::Key, "H", "H: help"},
    {PadButton::RightTrigger, "RT", 7, PadAction::Key, "G", "G: go on from the instructions"},
    {PadButton::Back, "Back", 8, PadAction::Key, "Q", "Q: the quit dialog"},
    {PadButton::Start, "Start", 9, PadAction::Key, "P", "P: pause"},
    {PadButton::LeftStick, "LS", 10, PadAction::Nothing, "", "nothing (pressed too easily while steering)"},
    {PadButton::RightStick, "RS", 11, PadAction::Key, "+", "+: send a trapped pusher back to its start"},
    {PadButton::DpadUp, "D-pad up", 12, PadAction::Key, "Up", "Up: steer up; scroll up"},
    {PadButton::DpadDown, "D-pad down", 13, PadAction::Key, "Down", "Down: steer down; scroll down"},
    {PadButton::DpadLeft, "D-pad left", 14, PadAction::Key, "Left", "Left: steer left"},
    {PadButton::DpadRight, "D-pad right", 15, PadAction::Key, "Right", "Right: steer right"},
    {PadButton::Guide, "Guide", 16, PadAction::Nothing, "", "nothing (the system's own)"},
}};

const PadBinding& padBinding(PadButton button) {
  for (const PadBinding& binding : kPadBindings) {
    if (binding.button == button) return binding;
  }
  return kPadBindings.back();  // every button has its row; see the tests
}

std::optional<KeyPress> padKey(PadButton button) {
  const PadBinding& binding = padBinding(button);
  if (binding.action != PadAction::Key) return std::nullopt;
  return keyFromName(binding.key);
}

}  // namespace quib
