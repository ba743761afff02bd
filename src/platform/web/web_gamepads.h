#pragma once

#include "app/controls/gamepad_keys.h"

namespace quib::page {

// The page's gamepads and its touch screen, after the one table the window
// uses too. The page reads the browser's pads every frame and hands their
// readings in (quibroll_pad_read); the keys that come of them go into the
// page's queue of keys, as the keyboard's do, to be stamped and recorded by
// the platform. The picker they share is drawn over the canvas, never into
// the picture of the game.
GamepadKeys& gamepadKeys();

}  // namespace quib::page
