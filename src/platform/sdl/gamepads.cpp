/*
 * Keeps the set of open SDL controllers in step with plug and unplug events, and translates their
 * buttons and axes into key presses. Each event passes through take(), which either updates the
 * set or hands a translated button or axis to the key mapping. Pads are known by their instance
 * ID, both in the map of open controllers and in the key mapping, so the two must be changed
 * together.
 */
#include "platform/sdl/gamepads.h"

#include <array>

namespace quib {

namespace {

struct ButtonPlace {
  SDL_GameControllerButton sdl;
  PadButton button;
};
// Pairs the two enumerations by name, so their numeric values need not agree.
constexpr std::array<ButtonPlace, 15> kButtons{{
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Guide},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
}};

std::optional<PadButton> padButton(Uint8 sdl) {
  for (const ButtonPlace& place : kButtons) {
    if (place.sdl == sdl) return place.button;
  }
  return std::nullopt;  // the paddles and the extra buttons of some pads
}

std::optional<PadAxis> padAxis(Uint8 sdl) {
  switch (sdl) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    // The right stick's axes end here too, so moving it types nothing.
    default: return std::nullopt;
  }
}

// SDL's axes run from -32768 to 32767, its triggers from 0 to 32767.
float axisValue(Sint16 value) { return value < 0 ? value / 32768.0f : value / 32767.0f; }

}  // namespace

Gamepads::Gamepads() {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The pads already plugged in come as "added" events, as later ones do.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  // Controllers must be closed while the subsystem is still running, hence before the quit below.
  for (const auto& [pad, controller] : open_) SDL_GameControllerClose(controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::isPadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: return true;
    default: return false;
  }
}

std::optional<KeyPress> Gamepads::take(const SDL_Event& event) {
  switch (event.type) {
    // For an added pad, SDL's which field is a device index; in the other events handled here it
    // is an instance ID. Coming and going are followed even without the focus, so the set of open
    // pads stays current.
    case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Input from a pad that is not in the map is dropped, as the key mapping has not been told
      // of it.
      if (!attending_ || !open_.contains(event.cbutton.which)) break;
      if (const auto button = padButton(event.cbutton.button)) return keys_.press(event.cbutton.which, *button);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (!attending_ || !open_.contains(event.caxis.which)) break;
      if (const auto axis = padAxis(event.caxis.axis)) {
        return keys_.move(event.caxis.which, *axis, axisValue(event.caxis.value));
      }
      break;
    default: break;
  }
  return std::nullopt;
}

void Gamepads::attend(bool attending) {
  // Only the change from attending to not attending lets go; repeated calls with the same value do
  // nothing more.
  if (attending_ && !attending) keys_.letGo();
  attending_ = attending;
}

// A pad that SDL cannot open as a controller is left alone.
void Gamepads::open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID pad = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (open_.contains(pad)) {
    // SDL counts the opens of one pad; the first one stands.
    SDL_GameControllerClose(controller);
    return;
  }
  open_.emplace(pad, controller);
  keys_.attach(pad);
}

void Gamepads::close(SDL_JoystickID pad) {
  const auto it = open_.find(pad);
  // A removal can concern a pad that was never opened, and then there is nothing to undo.
  if (it == open_.end()) return;
  SDL_GameControllerClose(it->second);
  open_.erase(it);
  keys_.detach(pad);
}

}  // namespace quib
