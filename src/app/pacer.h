#pragma once

#include "host/time.h"

namespace quib {

// Keeps emulated time in step with the wall clock (both in ns): emulated time
// t is due at wall time wallAnchor + (t - emulatedAnchor). When the front end falls
// too far behind (a stall, a suspended machine, a debugger) the backlog is
// dropped and the mapping starts again from now, so the game neither races
// through the missed frames nor jumps its own clock.
class Pacer {
 public:
  static constexpr Nanos kBacklogLimit = 250 * kMillisecond;

  Pacer(Nanos wall, Nanos emulated) { anchor(wall, emulated); }

  void anchor(Nanos wall, Nanos emulated) {
    wallAnchor_ = wall;
    emulatedAnchor_ = emulated;
  }

  // A recording played back faster: `rate` emulated seconds a wall second
  // from (wall, emulated) on.
  void setRate(Nanos wall, Nanos emulated, int rate) {
    anchor(wall, emulated);
    rate_ = rate;
  }

  Nanos wallFor(Nanos emulated) const { return wallAnchor_ + (emulated - emulatedAnchor_) / rate_; }
  Nanos emulatedAt(Nanos wall) const { return emulatedAnchor_ + (wall - wallAnchor_) * rate_; }

  // How long to sleep at wall time `wall` until emulated time `emulated` is
  // due; 0 when it is due already. More than the backlog limit behind, the
  // mapping is anchored afresh at (wall, emulated).
  Nanos sleepBefore(Nanos wall, Nanos emulated);

  // While the game waits for a key, emulated time follows the wall clock from
  // `emulated` on. A step of more than `expected` plus the backlog limit is a
  // stall: the mapping is anchored afresh and emulated time stays.
  Nanos follow(Nanos wall, Nanos emulated, Nanos expected);

 private:
  Nanos wallAnchor_ = 0;
  Nanos emulatedAnchor_ = 0;
  int rate_ = 1;
};

}  // namespace quib
