/*
 * Builds the title from a fixed prefix and the controls' status.
 */
#include "platform/sdl/playback_title.h"

namespace quib {

std::string playbackTitle(const PlaybackControls& controls, Nanos now, bool ended) {
  return "QuibRoll replay - " + controls.status(now, ended);
}

}  // namespace quib
