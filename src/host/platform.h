#pragma once

#include "host/time.h"

namespace quib {

class Pc;

// A square-wave tone on the speaker, placed on the emulated time line.
struct Tone {
  int hertz = 0;
  Nanos start = 0;
  Nanos length = 0;
};

// What the emulated PC needs from the machine it runs on. A window and a
// headless runner implement it; nothing else in the game knows which one it has.
class Platform {
 public:
  virtual ~Platform() = default;

  // The game has reached one of the host's waiting points and emulated time
  // stands at pc.now(). A window sleeps until the wall clock has caught up,
  // takes events and shows the screen; a headless run carries out the script
  // commands that are due.
  virtual void sync(Pc& pc) = 0;

  // The game waits for a key and the buffer is empty. Returns once a key is in
  // the buffer, with pc's clock moved on (pc.advanceTo) to the moment it came.
  virtual void waitForKey(Pc& pc) = 0;

  // A tone starts; it ends by itself after its length.
  virtual void tone(const Tone& tone) = 0;

  // The game waits, in real time, for a file that another game holds (a
  // moment, as a rule). Called again and again while it waits; a platform
  // that has been asked to stop ends the run here.
  virtual void waitingOnAFile(Pc& /*pc*/) {}
};

}  // namespace quib
