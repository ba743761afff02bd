#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "app/controls/gamepad_keys.h"
#include "host/keyboard.h"

namespace quib {

// The game controllers of SDL: every one plugged in before the game or during
// it, any number at once, each opened as it comes and closed as it goes. Their
// buttons and axes become keys through GamepadKeys. SDL gives controller
// events only while the window has the focus (unless
// SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS says otherwise), so a pad cannot play
// a game the player is not looking at.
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

  const KeyPicker& picker() const { return keys_.picker(); }
  bool takePickerChange() { return keys_.takePickerChange(); }

  int count() const { return static_cast<int>(open_.size()); }

 private:
  void open(int deviceIndex);
  void close(SDL_JoystickID pad);

  bool started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  GamepadKeys keys_;
};

}  // namespace quib
