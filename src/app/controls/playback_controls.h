#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

// What the one watching a recording can ask of it, wherever it is watched.
enum class PlaybackAction { Pause, Slower, Faster, Step, NextHole };

// The playback keys, which never reach the game:
//   Space or P      pause, and go on
//   + or Right      faster, up to 16 times        - or Left   slower, down to 1x
//   .               while paused, one play frame  N or PgDn  on to the next hole
// Any other key means nothing to a playback.
std::optional<PlaybackAction> playbackActionFor(const KeyPress& key);

// Where the playback of a recording stands: its speed, its pause and frame
// step, and the skip to the next hole.
class PlaybackControls {
 public:
  static constexpr int kFastest = 16;

  // The emulated times at which the recording's holes begin, in order.
  explicit PlaybackControls(std::vector<Nanos> holeStarts);

  // A key that asks for no action changes nothing. (The page's buttons
  // give the keys too.)
  void press(const KeyPress& key, Nanos now, std::int64_t framesRun);

  int speed() const { return speed_; }
  bool paused() const { return paused_; }
  // While paused the game stands still where a play frame begins (outside
  // play, a timer tick after the pause), except for a frame step: the game
  // runs until its next play frame begins (or a timer tick has passed outside
  // play). So each step shows the whole of one frame more.
  bool holding(Nanos now, std::int64_t framesRun);
  // The next hole asked for: the game runs at full speed up to its start.
  std::optional<Nanos> skipTo() const { return skipTo_; }
  void skipDone() { skipTo_.reset(); }
  // The hole under way at `now`, from 1; 0 before the first.
  int holeAt(Nanos now) const;

  // "0:01:05 - hole 2 - 4x": the emulated time, the hole, and the speed or
  // the pause. `ended`: the recording has no more keys; the game waits for
  // nothing.
  std::string status(Nanos now, bool ended = false) const;

 private:
  void act(PlaybackAction action, Nanos now, std::int64_t framesRun);
  // The game runs on until the next play frame begins, or a timer tick has passed.
  void beginStep(Nanos now, std::int64_t framesRun);

  std::vector<Nanos> holeStarts_;
  int speed_ = 1;
  bool paused_ = false;
  std::optional<std::int64_t> stepFrom_;  // the frames run when a step was asked for
  Nanos stepUntil_ = 0;
  std::optional<Nanos> skipTo_;
};

}  // namespace quib
