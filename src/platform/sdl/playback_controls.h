#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

// The keys of a recording watched in the window, which never reach the game:
//   Space or P      pause, and go on
//   + or Right      faster, up to 16 times        - or Left   slower, down to 1x
//   .               while paused, one play frame  N or PgDn  on to the next hole
// and the window title that shows where the playback stands.
class PlaybackControls {
 public:
  static constexpr int kFastest = 16;

  // The emulated times at which the recording's holes begin, in order.
  explicit PlaybackControls(std::vector<Nanos> holeStarts);

  void press(const KeyPress& key, Nanos now, std::int64_t framesRun);

  int speed() const { return speed_; }
  bool paused() const { return paused_; }
  // While paused the game stands still, except for a frame step: the game
  // runs until its next play frame begins (or a timer tick has passed outside
  // play).
  bool holding(Nanos now, std::int64_t framesRun);
  // The next hole asked for: the game runs at full speed up to its start.
  std::optional<Nanos> skipTo() const { return skipTo_; }
  void skipDone() { skipTo_.reset(); }
  // The hole under way at `now`, from 1; 0 before the first.
  int holeAt(Nanos now) const;

  // `ended`: the recording has no more keys; the game waits for nothing.
  std::string title(Nanos now, bool ended = false) const;

 private:
  std::vector<Nanos> holeStarts_;
  int speed_ = 1;
  bool paused_ = false;
  std::optional<std::int64_t> stepFrom_;  // the frames run when a step was asked for
  Nanos stepUntil_ = 0;
  std::optional<Nanos> skipTo_;
};

}  // namespace quib
