/*
 * Both calls compare the clocks through the shared anchor and move it after a stall.
 */
#include "app/pacer.h"

namespace quib {

Nanos Pacer::sleepBefore(Nanos wall, Nanos emulated) {
  const Nanos due = wallFor(emulated);
  if (wall - due > kBacklogLimit) {
    anchor(wall, emulated);
    return 0;
  }
  return due > wall ? due - wall : 0;
}

Nanos Pacer::follow(Nanos wall, Nanos emulated, Nanos expected) {
  const Nanos reached = emulatedAt(wall);
  // The limit is wall time but the gap is emulated: at rate 4, 250 ms becomes 1 s.
  if (reached - emulated > (expected + kBacklogLimit) * rate_) {
    anchor(wall, emulated);
    return emulated;
  }
  return reached > emulated ? reached : emulated;
}

}  // namespace quib
