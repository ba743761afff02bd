/*
 * Keeps the state of a playback: keys become actions, and actions change the speed, the pause, the
 * frame step or the skip asked for. Nothing here runs the game or moves time. The caller passes in
 * the emulated time and the count of frames run, and asks holding() whether the game must stand
 * still. A step begins in beginStep() and is over when holding() finds its end.
 */
#include "app/controls/playback_controls.h"

#include <algorithm>
#include <cstdio>

namespace quib {

namespace {

constexpr int kRightScan = 77;
constexpr int kLeftScan = 75;
constexpr int kPageDownScan = 81;
// A frame step outside play lasts a timer tick.
constexpr Nanos kStepOutsidePlay = 65536LL * kSecond / 1193182;

}  // namespace

std::optional<PlaybackAction> playbackActionFor(const KeyPress& key) {
  const int c = key.code;
  if (c == ' ' || c == 'p' || c == 'P') return PlaybackAction::Pause;
  // The arrows and PgDn type no character, so a scan code counts only when the character code is
  // 0; any other key is judged by its character alone.
  if (c == '+' || c == '=' || (c == 0 && key.scan == kRightScan)) return PlaybackAction::Faster;
  if (c == '-' || c == '_' || (c == 0 && key.scan == kLeftScan)) return PlaybackAction::Slower;
  if (c == '.') return PlaybackAction::Step;
  if (c == 'n' || c == 'N' || (c == 0 && key.scan == kPageDownScan)) return PlaybackAction::NextHole;
  return std::nullopt;
}

PlaybackControls::PlaybackControls(std::vector<Nanos> holeStarts) : holeStarts_(std::move(holeStarts)) {}

void PlaybackControls::press(const KeyPress& key, Nanos now, std::int64_t framesRun) {
  if (const std::optional<PlaybackAction> action = playbackActionFor(key)) act(*action, now, framesRun);
}

void PlaybackControls::act(PlaybackAction action, Nanos now, std::int64_t framesRun) {
  switch (action) {
    case PlaybackAction::Pause:
      paused_ = !paused_;
      // The game is held where a frame begins, as a step holds it, and not
      // between a frame's drawing and the next frame's start: from there the
      // first step would begin the next frame and draw nothing of it.
      stepFrom_.reset();
      if (paused_) beginStep(now, framesRun);
      break;
    // Doubling and halving walk through 1, 2, 4, 8 and 16. The lower bound matters most: 1 / 2 is
    // 0 in whole numbers, and a speed of 0 could never be doubled again.
    case PlaybackAction::Faster: speed_ = std::min(kFastest, speed_ * 2); break;
    case PlaybackAction::Slower: speed_ = std::max(1, speed_ / 2); break;
    case PlaybackAction::Step:
      if (paused_) beginStep(now, framesRun);
      break;
    case PlaybackAction::NextHole: {
      // The first start strictly later than now, so at the very start of a hole the skip goes to
      // the one after it. Past the last start nothing changes.
      const auto next = std::upper_bound(holeStarts_.begin(), holeStarts_.end(), now);
      if (next != holeStarts_.end()) skipTo_ = *next;
      break;
    }
  }
}

void PlaybackControls::beginStep(Nanos now, std::int64_t framesRun) {
  stepFrom_ = framesRun;
  stepUntil_ = now + kStepOutsidePlay;
}

bool PlaybackControls::holding(Nanos now, std::int64_t framesRun) {
  if (!paused_) return false;
  // A step asked for at frame count 40 lets the game run while the count is still 40 and the tick
  // has not passed. At 41 it is cleared, so later calls hold at once until another step is asked
  // for.
  if (stepFrom_ && framesRun == *stepFrom_ && now < stepUntil_) return false;
  stepFrom_.reset();
  return true;
}

int PlaybackControls::holeAt(Nanos now) const {
  // Counts the starts at or before now: with starts at 10 s and 70 s, 5 s gives 0 and 70 s gives
  // 2. The starts must be in order.
  return static_cast<int>(std::upper_bound(holeStarts_.begin(), holeStarts_.end(), now) - holeStarts_.begin());
}

std::string PlaybackControls::status(Nanos now, bool ended) const {
  const long long seconds = now / kSecond;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  std::string text = clock;
  const int hole = holeAt(now);
  if (hole > 0) text += " - hole " + std::to_string(hole);
  // A skip under way is told before the end of the recording, and both before the pause or the
  // speed.
  if (skipTo_) return text + " - to the next hole";
  if (ended) return text + " - the recording has ended";
  text += paused_ ? " - paused (Space goes on, . steps)" : " - " + std::to_string(speed_) + "x";
  return text;
}

}  // namespace quib
