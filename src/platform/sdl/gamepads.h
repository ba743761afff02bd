#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "app/controls/gamepad_keys.h"
#include "host/keyboard.h"

namespace quib {

// The game controllers of SDL: every one plugged in before the game or during
// it, any number at once, each opened as it comes and closed as it goes. Their
// buttons and axes become keys through GamepadKeys, while the window has the
// player's attention.
class Gamepads {
 public:
  Gamepads();  // throws nothing: without a controller subsystem there are no pads
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Whether an event is a controller's.
  static bool isPadEvent(const SDL_Event& event);

  // Takes a controller event; the key it types, if any.
  std::optional<KeyPress> take(const SDL_Event& event);

  // Whether the window has the focus. SDL is told to pass the pads on
  // whatever the focus, for a window without a window manager may never be
  // given it; the window's own account of the focus decides instead, as it
  // does for --pause-when-inactive. Losing it lets go of every stick and
  // trigger, so that one still held when it comes back types again.
  void attend(bool attending);

  const KeyPicker& picker() const { return keys_.picker(); }
  bool takePickerChange() { return keys_.takePickerChange(); }

 private:
  void open(int deviceIndex);
  void close(SDL_JoystickID pad);

  bool started_ = false;
  bool attending_ = true;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  GamepadKeys keys_;
};

}  // namespace quib
