#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/time.h"
#include "state/flow.h"
#include "state/game_state.h"

namespace quib {

// The three settings that decide how a session plays besides its keys: the
// speed count (read from QUIBSPED.DAT), snow suppression (on while
// QUIBFLKR.DAT exists) and the sound (T toggles it; TEMPQUIB.DAT carries it
// across a new game).
struct GameSettings {
  std::int16_t speedCount = 0;
  bool snowSuppression = false;  // the snow flag is 0
  bool sound = true;             // the sound flag is 0, which every tone of play asks for

  bool operator==(const GameSettings&) const = default;
};

// The settings at a moment of emulated time, and what they were just before.
struct SettingsChange {
  Nanos at = 0;
  GameSettings before;
  GameSettings after;
};

// Follows the settings through a run: those the first game read from its
// files, then each change, at the first call into the host that sees it.
// Nothing is taken from the program start or a restart entry, while the
// record is blank or being read again; a new game that reads back what the
// last one left changes nothing.
class SettingsWatch {
 public:
  // The game is in `flow` at emulated time `now`. Called at every host
  // call: what is as it was costs a few comparisons.
  void look(const GameState& state, Flow flow, Nanos now) {
    if (flow == Flow::ProgramStart || flow == Flow::RestartEntry) return;
    if (state.speedCount != speedCount_ || state.snowFlag != snowFlag_ || state.soundFlag != soundFlag_ || !start_) {
      note(state, now);
    }
  }

  // None until the first course begins.
  const std::optional<GameSettings>& start() const { return start_; }
  const std::vector<SettingsChange>& changes() const { return changes_; }

 private:
  // The first settings seen, or a change.
  void note(const GameState& state, Nanos now);

  std::optional<GameSettings> start_;
  GameSettings now_;
  // The flags as they were last seen.
  std::int16_t speedCount_ = 0;
  std::int16_t snowFlag_ = 0;
  std::int16_t soundFlag_ = 0;
  std::vector<SettingsChange> changes_;
};

}  // namespace quib
