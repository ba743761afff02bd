#include "app/settings_watch.h"

namespace quib {

void SettingsWatch::look(const GameState& state, Flow flow, Nanos now) {
  // The program start resets the record, and each restart entry reads the
  // files into it again (the reset of a new game comes right before it).
  if (flow == Flow::ProgramStart || flow == Flow::RestartEntry) return;
  const GameSettings seen{state.speedCount, state.snowFlag == 0, state.soundFlag == 0};
  if (!start_) {
    start_ = seen;
    now_ = seen;
    return;
  }
  if (seen == now_) return;
  changes_.push_back(SettingsChange{now, now_, seen});
  now_ = seen;
}

}  // namespace quib
