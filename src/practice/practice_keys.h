#pragma once

#include <cstdint>
#include <deque>

#include "host/keyboard.h"

namespace quib {

// The keys of a practice, which the game never reads in its hole: they are
// kept from the PC and asked of the practice instead. Every front end hands
// them over as PC keys, as its keyboard table makes them.
//   Backspace  held: rewind; paused: one frame back at each press
//   Tab        paused: one frame on
//   F10        pause and go on
//   F9         start the hole again
//   F1-F4      keep the moment in slot 1-4; F5-F8 take slot 1-4 back
//   Home, End  practise the next maze, or the same maze with the next start key
class PracticeKeys {
 public:
  struct Request {
    enum class Kind { Restart, Pause, StepBack, StepOn, Save, Load, NextMaze, NextKey };
    Kind kind = Kind::Restart;
    int slot = 0;  // 0-3, for Save and Load
  };

  // A key pressed (`repeat`: the key held down repeats); true when it is the
  // practice's own and must not reach the PC.
  bool press(const KeyPress& key, bool repeat);
  void release(const KeyPress& key);

  // Whether a rewind is held, while the practice plays.
  bool rewinding() const { return rewinding_; }
  bool paused() const { return paused_; }
  // The requests in the order they came; none once they have all been taken.
  bool take(Request& request);

 private:
  std::deque<Request> requests_;
  bool rewinding_ = false;
  bool paused_ = false;
};

}  // namespace quib
