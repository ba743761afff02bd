#pragma once

#include <string>

#include "app/controls/playback_controls.h"

namespace quib {

// The window's title while a recording is watched in it:
// "QuibRoll replay - 0:01:05 - hole 2 - 4x".
std::string playbackTitle(const PlaybackControls& controls, Nanos now, bool ended);

}  // namespace quib
