#pragma once

#include <SDL.h>

#include "host/time.h"

namespace quib {

// The one clock the window knows: the moments it paces the game by, shows
// pictures at, hides the pointer at and places the tones at, and its waits
// for the player between them. In a real window it is the machine's steady
// clock; tests give the window one whose time passes only while it waits.
class WindowClock {
 public:
  virtual ~WindowClock() = default;

  // Now, in ns from a fixed moment. The sound device's thread reads it too.
  virtual Nanos now() const = 0;
  // The local time of day now, in ns since midnight, to the hundredth.
  virtual Nanos timeOfDay() const = 0;
  // Sleeps for `length`, waking early when an event comes, which stays
  // waiting to be taken. True when woken by an event.
  virtual bool sleep(Nanos length) = 0;
  // Waits at most `length` for an event and takes it; false when none came.
  virtual bool waitForEvent(SDL_Event& event, Nanos length) = 0;
};

// The machine's steady clock and SDL's waits for events.
class RealWindowClock final : public WindowClock {
 public:
  // It holds nothing of its own: every window may share the one.
  static RealWindowClock& shared();

  Nanos now() const override;
  Nanos timeOfDay() const override;
  bool sleep(Nanos length) override;
  bool waitForEvent(SDL_Event& event, Nanos length) override;
};

}  // namespace quib
