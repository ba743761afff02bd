#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/keyboard.h"
#include "host/platform.h"
#include "host/time.h"

namespace quib {

// What the front end put into the practice's PC at one host call of a frame:
// the keyboard buffer as the call left it and, when the game waited for a key
// (in a dialog), the time the wait ended at.
struct InputEvent {
  std::int64_t frame = 0;  // the attempt's frame, from 0
  std::int64_t call = 0;   // the host call within the frame, from 1
  bool waited = false;
  Nanos now = 0;
  KeyBuffer keys;
  std::vector<KeyPress> pressed;  // the keys that came at this call, for a recording
};

// The platform the practice's PC runs on. Live, it hands every call to the
// front end's platform and notes on the tape what came back into the PC;
// replaying, it puts back what the tape holds, call for call, and the front
// end sees nothing: the frames run again exactly, without a picture or a sound.
class TapePlatform final : public Platform {
 public:
  explicit TapePlatform(Platform& front) : front_(front) {}

  // Live play appends to `tape`; a replay reads it from `from` on.
  void live(std::vector<InputEvent>& tape);
  void replay(const std::vector<InputEvent>& tape, std::size_t from);
  // Every frame starts its count of host calls afresh.
  void startFrame(std::int64_t frame) {
    frame_ = frame;
    call_ = 0;
  }

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& tone) override;
  void waitingOnAFile(Pc& pc) override;

 private:
  bool due(bool waited) const;

  Platform& front_;
  std::vector<InputEvent>* tape_ = nullptr;
  const std::vector<InputEvent>* replayed_ = nullptr;
  std::size_t next_ = 0;
  bool replaying_ = false;
  std::int64_t frame_ = 0;
  std::int64_t call_ = 0;
};

}  // namespace quib
