#pragma once

#include <SDL.h>

#include <atomic>
#include <map>

#include "platform/sdl/window_clock.h"

namespace quib {

// A window clock whose time passes only while the window waits, or when the
// test says so, and whose events come at the moments the test gives them: the
// window runs the same way however busy the machine running the test.
class ManualWindowClock final : public WindowClock {
 public:
  // Where the clock starts; a test counts from there or from now().
  static constexpr Nanos kStart = 1000 * kSecond;
  // The window waits at most this long in all: one that waits longer would
  // never end its test.
  static constexpr Nanos kPatience = 3600 * kSecond;

  // `timeOfDay`: the local time of day as the clock starts.
  explicit ManualWindowClock(Nanos timeOfDay = 0) : timeOfDay_(timeOfDay) {}

  Nanos now() const override { return now_.load(); }
  Nanos timeOfDay() const override { return (timeOfDay_ + now() - kStart) % kDay; }
  bool sleep(Nanos length) override;
  bool waitForEvent(SDL_Event& event, Nanos length) override;

  // Time passes outside any wait: the game or the machine is busy.
  void pass(Nanos length);
  // `event` comes at `when` (at once if that has passed).
  void at(Nanos when, const SDL_Event& event);
  // How long the window has waited in all.
  Nanos waited() const { return waited_; }

 private:
  // Time passes for at most `length`, up to the first event to come; true
  // when an event waits to be taken.
  bool passUntilAnEvent(Nanos length);
  void moveTo(Nanos when);

  Nanos timeOfDay_;
  std::atomic<Nanos> now_{kStart};
  Nanos waited_ = 0;
  std::multimap<Nanos, SDL_Event> coming_;
};

}  // namespace quib
