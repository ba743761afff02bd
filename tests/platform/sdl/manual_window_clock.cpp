/*
 * Both waits run through passUntilAnEvent, which jumps the clock to the next scheduled event or
 * the end of the wait, whichever is earlier, and moveTo queues the events that fall due.
 */
#include "manual_window_clock.h"

#include <algorithm>
#include <stdexcept>

namespace quib {

bool ManualWindowClock::sleep(Nanos length) { return passUntilAnEvent(length); }

bool ManualWindowClock::waitForEvent(SDL_Event& event, Nanos length) {
  return passUntilAnEvent(length) && SDL_PollEvent(&event) != 0;
}

void ManualWindowClock::pass(Nanos length) { moveTo(now() + length); }

void ManualWindowClock::at(Nanos when, const SDL_Event& event) {
  coming_.emplace(when, event);
  moveTo(now());
}

bool ManualWindowClock::passUntilAnEvent(Nanos length) {
  SDL_PumpEvents();
  // An event already queued ends the wait with no time passed.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  length = std::max<Nanos>(length, 0);
  const Nanos from = now();
  // A 50 ms wait begun at 100 ms with an event at 120 ms stops at 120 ms.
  const bool comes = !coming_.empty() && coming_.begin()->first <= from + length;
  moveTo(comes ? coming_.begin()->first : from + length);
  waited_ += now() - from;
  if (waited_ > kPatience) throw std::runtime_error("the window waited an hour of its clock for nothing");
  return comes;
}

// The events whose moment has come join SDL's queue, in their order.
void ManualWindowClock::moveTo(Nanos when) {
  now_ = when;
  while (!coming_.empty() && coming_.begin()->first <= when) {
    SDL_Event event = coming_.begin()->second;
    coming_.erase(coming_.begin());
    SDL_PushEvent(&event);
  }
}

}  // namespace quib
