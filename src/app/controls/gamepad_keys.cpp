#include "app/controls/gamepad_keys.h"

#include <cmath>

namespace quib {

namespace {

// The arrow keys' buttons, which move the picker's choice while it is open.
std::optional<KeyPicker::Step> pickerStep(PadButton button) {
  switch (button) {
    case PadButton::DpadUp: return KeyPicker::Step::Up;
    case PadButton::DpadDown: return KeyPicker::Step::Down;
    case PadButton::DpadLeft: return KeyPicker::Step::Left;
    case PadButton::DpadRight: return KeyPicker::Step::Right;
    default: return std::nullopt;
  }
}

}  // namespace

void GamepadKeys::attach(int pad) { pads_.try_emplace(pad); }

void GamepadKeys::detach(int pad) {
  pads_.erase(pad);
  if (pads_.empty() && picker_.isOpen()) {
    picker_.close();
    pickerChanged_ = true;
  }
}

std::optional<KeyPress> GamepadKeys::press(int pad, PadButton button) {
  pads_.try_emplace(pad);
  return act(button);
}

std::optional<KeyPress> GamepadKeys::act(PadButton button) {
  const PadBinding& binding = padBinding(button);
  if (binding.action == PadAction::Picker) {
    togglePicker();
    return std::nullopt;
  }
  if (picker_.isOpen()) {
    // While it is open the picker has the pad: the arrows move its choice,
    // A types the key chosen, B closes it, and the other buttons wait.
    if (const auto step = pickerStep(button)) {
      picker_.move(*step);
      pickerChanged_ = true;
    } else if (button == PadButton::A) {
      pickerChanged_ = true;
      return picker_.choose();
    } else if (button == PadButton::B) {
      picker_.close();
      pickerChanged_ = true;
    }
    return std::nullopt;
  }
  return padKey(button);
}

std::optional<KeyPress> GamepadKeys::move(int pad, PadAxis axis, float value) {
  Pad& state = pads_[pad];
  switch (axis) {
    case PadAxis::LeftX: state.x = value; return stickMoved(state);
    case PadAxis::LeftY: state.y = value; return stickMoved(state);
    case PadAxis::LeftTrigger: return triggerMoved(state.leftTrigger, PadButton::LeftTrigger, value);
    case PadAxis::RightTrigger: return triggerMoved(state.rightTrigger, PadButton::RightTrigger, value);
  }
  return std::nullopt;
}

// The stick points the way of its larger axis once that is pushed past the
// dead zone. It keeps pointing there while that axis stays past the dead
// zone (held on a diagonal it does not flicker between two ways), and then
// until it comes back within the smaller circle, unless another way is
// pushed past the dead zone. Each new way is one press of its arrow; a
// stick held out types nothing more.
std::optional<KeyPress> GamepadKeys::stickMoved(Pad& pad) {
  const float across = std::fabs(pad.x);
  const float along = std::fabs(pad.y);
  const Way sideways = pad.x < 0 ? Way::Left : Way::Right;
  const Way upDown = pad.y < 0 ? Way::Up : Way::Down;
  float held = 0;  // how far out the stick is along the way it points
  if (pad.stick == sideways) held = across;
  if (pad.stick == upDown) held = along;
  const bool pushed = std::fmax(across, along) >= kStickPush;
  Way way = Way::None;
  if (held >= kStickPush || (!pushed && held >= kStickLetGo)) {
    way = pad.stick;
  } else if (pushed) {
    way = across > along ? sideways : upDown;
  }
  if (way == pad.stick) return std::nullopt;
  pad.stick = way;
  switch (way) {
    case Way::Up: return act(PadButton::DpadUp);
    case Way::Down: return act(PadButton::DpadDown);
    case Way::Left: return act(PadButton::DpadLeft);
    case Way::Right: return act(PadButton::DpadRight);
    case Way::None: break;
  }
  return std::nullopt;
}

std::optional<KeyPress> GamepadKeys::triggerMoved(bool& held, PadButton button, float value) {
  if (!held && value >= kTriggerPress) {
    held = true;
    return act(button);
  }
  if (held && value < kTriggerLetGo) held = false;
  return std::nullopt;
}

std::vector<KeyPress> GamepadKeys::read(int pad, const PadReading& reading) {
  std::vector<KeyPress> keys;
  const auto add = [&](std::optional<KeyPress> key) {
    if (key) keys.push_back(*key);
  };
  for (const PadBinding& binding : kPadBindings) {
    const auto index = static_cast<std::size_t>(binding.standardIndex);
    const float value = reading.buttons[index];
    if (binding.button == PadButton::LeftTrigger) {
      add(move(pad, PadAxis::LeftTrigger, value));
    } else if (binding.button == PadButton::RightTrigger) {
      add(move(pad, PadAxis::RightTrigger, value));
    } else {
      bool& down = pads_[pad].down[index];
      const bool was = down;
      down = value >= 0.5f;
      if (down && !was) add(press(pad, binding.button));
    }
  }
  add(move(pad, PadAxis::LeftX, reading.leftX));
  add(move(pad, PadAxis::LeftY, reading.leftY));
  return keys;
}

void GamepadKeys::letGo() {
  for (auto& [number, pad] : pads_) pad = Pad{};
}

void GamepadKeys::togglePicker() {
  if (picker_.isOpen()) {
    picker_.close();
  } else {
    picker_.open();
  }
  pickerChanged_ = true;
}

std::optional<KeyPress> GamepadKeys::touchPicker(double across, double down) {
  if (!picker_.pointAt(across, down)) return std::nullopt;
  pickerChanged_ = true;
  return picker_.choose();
}

bool GamepadKeys::takePickerChange() {
  const bool changed = pickerChanged_;
  pickerChanged_ = false;
  return changed;
}

}  // namespace quib
