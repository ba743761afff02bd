#include "platform/headless/headless_platform.h"

#include <algorithm>

#include "app/png_file.h"
#include "app/stop_signals.h"
#include "host/errors.h"
#include "host/pc.h"

namespace quib {

HeadlessPlatform::HeadlessPlatform(Script script, bool keepTones)
    : player_(std::move(script), writePng), keepTones_(keepTones) {}

void HeadlessPlatform::sync(Pc& pc) {
  endRunIfStopped();
  player_.runDue(pc);
  if (player_.usedUp() && pc.now() >= endOfScript()) throw RunEnded{0, ""};
  if (pc.callsWithoutTime() >= kStillCalls) {
    throw RunEnded{kStoodStillStatus,
                   "emulated time stood still for a million host calls in a row (no key will ever come); "
                   "the headless run is ended"};
  }
}

void HeadlessPlatform::waitForKey(Pc& pc) {
  // Nothing happens between two commands but the waiting itself, so time
  // jumps from one command to the next; shots and dumps on the way are taken
  // at their own times.
  for (;;) {
    endRunIfStopped();
    player_.runDue(pc, true);
    if (!pc.keyBuffer().empty()) return;
    const auto next = player_.nextCommandTime();
    if (!next) break;
    pc.advanceTo(*next);
  }
  pc.advanceTo(std::min(pc.now() + kIdleKeyWait, std::max(pc.now(), endOfScript())));
  throw RunEnded{0, ""};
}

void HeadlessPlatform::waitingOnAFile(Pc& /*pc*/) { endRunIfStopped(); }

void HeadlessPlatform::tone(const Tone& tone) {
  if (keepTones_) tones_.push_back(tone);
}

}  // namespace quib
