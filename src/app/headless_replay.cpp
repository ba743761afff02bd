#include "app/headless_replay.h"

#include "app/stop_signals.h"
#include "host/errors.h"
#include "host/pc.h"

namespace quib {

namespace {

// As a headless run: a game that waits this long after the last command
// gets no more keys (a hole ends by itself within eight minutes).
constexpr Nanos kAfterRecording = 10 * 60 * kSecond;
constexpr std::int64_t kStillCalls = 1'000'000;

}  // namespace

HeadlessReplay::HeadlessReplay(Script script, Nanos longest) : player_(std::move(script), nullptr), longest_(longest) {}

void HeadlessReplay::sync(Pc& pc) {
  endRunIfStopped();
  if (pc.now() > longest_) stopAtLimit();
  player_.runDue(pc);
  if (player_.usedUp() && pc.now() >= player_.lastCommandTime() + kAfterRecording) stop("");
  if (pc.callsWithoutTime() >= kStillCalls) stop("emulated time stood still (the speed count is 0 and no key comes)");
}

void HeadlessReplay::waitForKey(Pc& pc) {
  for (;;) {
    endRunIfStopped();
    player_.runDue(pc, true);
    if (!pc.keyBuffer().empty()) return;
    const std::optional<Nanos> next = player_.nextCommandTime();
    if (!next) stop("");
    if (*next > longest_) {
      pc.advanceTo(longest_);
      stopAtLimit();
    }
    pc.advanceTo(*next);
  }
}

void HeadlessReplay::stop(std::string reason) {
  stopReason_ = std::move(reason);
  throw RunEnded{0, ""};
}

void HeadlessReplay::stopAtLimit() {
  reachedLimit_ = true;
  stop("the replay reached its limit of " + std::to_string(longest_ / kSecond) + " s of emulated time");
}

}  // namespace quib
