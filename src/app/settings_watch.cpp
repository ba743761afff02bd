/*
 * Keeps the first settings seen, then adds a before-and-after entry for each later difference.
 */
#include "app/settings_watch.h"

namespace quib {

void SettingsWatch::note(const GameState& state, Nanos now) {
  speedCount_ = state.speedCount;
  snowFlag_ = state.snowFlag;
  soundFlag_ = state.soundFlag;
  const GameSettings seen{state.speedCount, state.snowFlag == 0, state.soundFlag == 0};
  if (!start_) {
    // A flag going from 1 to 2 gives equal settings, so no change is added.
    start_ = seen;
  } else if (seen != now_) {
    changes_.push_back(SettingsChange{now, now_, seen});
  }
  now_ = seen;
}

}  // namespace quib
