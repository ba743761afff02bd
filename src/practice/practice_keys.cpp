/*
 * Turns key presses into a queue of requests, which take hands out oldest first, and tracks
 * whether play is paused or rewinding. A press returns true for a key it claims, even when a
 * repeat adds no request. Backspace depends on the pause: it steps back while paused, otherwise it
 * rewinds until its release.
 */
#include "practice/practice_keys.h"

namespace quib {

namespace {

// The PC's scan codes of the practice's keys.
constexpr std::uint8_t kBackspace = 14;
constexpr std::uint8_t kTab = 15;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF5 = 63;
constexpr std::uint8_t kF9 = 67;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kEnd = 79;

// Function keys have no character; Backspace and Tab theirs.
bool functionKey(const KeyPress& key) { return key.code == 0 && key.scan >= kF1 && key.scan <= kF10; }
bool isKey(const KeyPress& key, std::uint8_t scan, std::uint8_t code) { return key.scan == scan && key.code == code; }

}  // namespace

bool PracticeKeys::press(const KeyPress& key, bool repeat) {
  using Kind = Request::Kind;
  if (isKey(key, kBackspace, 8)) {
    if (paused_) {
      requests_.push_back({Kind::StepBack, 0});
    } else {
      rewinding_ = true;
    }
    return true;
  }
  if (isKey(key, kTab, 9)) {
    // Tab is claimed only while paused; otherwise the caller gets false.
    if (!paused_) return false;
    requests_.push_back({Kind::StepOn, 0});
    return true;
  }
  if (key.code == 0 && (key.scan == kHome || key.scan == kEnd)) {
    if (!repeat) requests_.push_back({key.scan == kHome ? Kind::NextMaze : Kind::NextKey, 0});
    return true;
  }
  if (!functionKey(key)) return false;
  // A function key held down asks once.
  if (repeat) return true;
  if (key.scan == kF10) {
    paused_ = !paused_;
    // Without this, a Backspace still held would leave the rewind set during the pause.
    rewinding_ = false;
    requests_.push_back({Kind::Pause, 0});
  } else if (key.scan == kF9) {
    requests_.push_back({Kind::Restart, 0});
  } else if (key.scan < kF5) {
    // F1 to F4 give 0 to 3, as F5 to F8 do below: F3 is 61 - 59 = 2, F7 is 65 - 63 = 2.
    requests_.push_back({Kind::Save, key.scan - kF1});
  } else {
    requests_.push_back({Kind::Load, key.scan - kF5});
  }
  return true;
}

void PracticeKeys::release(const KeyPress& key) {
  if (isKey(key, kBackspace, 8)) rewinding_ = false;
}

bool PracticeKeys::take(Request& request) {
  if (requests_.empty()) return false;
  request = requests_.front();
  requests_.pop_front();
  return true;
}

}  // namespace quib
