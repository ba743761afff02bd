/*
 * Records what each host call puts into the PC's keyboard buffer and plays it back at the same
 * call. Calls are numbered within a frame, so startFrame must come before each frame's calls, and
 * live or replay before the first of them. The tape is held by pointer and must outlive its use
 * here.
 */
#include "practice/input_tape.h"

#include <stdexcept>

#include "host/pc.h"

namespace quib {

namespace {

// The presses in `after` beyond those of `before`: the front end only adds
// keys at the back of the buffer, the game alone takes them from the front.
std::vector<KeyPress> pressedBetween(const KeyBuffer& before, KeyBuffer after) {
  // Pops from a copy: with two keys before and three after, two pops leave the one new press.
  for (int i = 0; i < before.size(); ++i) after.pop();
  std::vector<KeyPress> pressed;
  while (const std::optional<KeyPress> key = after.pop()) pressed.push_back(*key);
  return pressed;
}

}  // namespace

void TapePlatform::live(std::vector<InputEvent>& tape) {
  tape_ = &tape;
  replayed_ = nullptr;
  replaying_ = false;
}

void TapePlatform::replay(const std::vector<InputEvent>& tape, std::size_t from) {
  replayed_ = &tape;
  next_ = from;
  replaying_ = true;
}

bool TapePlatform::due(bool waited) const {
  if (next_ >= replayed_->size()) return false;
  const InputEvent& event = (*replayed_)[next_];
  return event.frame == frame_ && event.call == call_ && event.waited == waited;
}

void TapePlatform::sync(Pc& pc) {
  ++call_;
  if (replaying_) {
    if (due(false)) pc.keyBuffer() = (*replayed_)[next_++].keys;
    return;
  }
  const KeyBuffer before = pc.keyBuffer();
  front_.sync(pc);
  // An unchanged buffer leaves no entry; in a replay, due then finds no match and the buffer stays
  // as it is.
  if (pc.keyBuffer() == before) return;
  tape_->push_back(InputEvent{frame_, call_, false, pc.now(), pc.keyBuffer(), pressedBetween(before, pc.keyBuffer())});
}

void TapePlatform::waitForKey(Pc& pc) {
  ++call_;
  if (replaying_) {
    if (!due(true)) throw std::logic_error("a practice's frame waited for a key that its tape does not hold");
    const InputEvent& event = (*replayed_)[next_++];
    pc.advanceTo(event.now);
    pc.keyBuffer() = event.keys;
    return;
  }
  const KeyBuffer before = pc.keyBuffer();
  front_.waitForKey(pc);
  // Noted even when the buffer is unchanged, since a replay needs the time the wait ended.
  tape_->push_back(InputEvent{frame_, call_, true, pc.now(), pc.keyBuffer(), pressedBetween(before, pc.keyBuffer())});
}

void TapePlatform::tone(const Tone& tone) {
  if (!replaying_) front_.tone(tone);
}

void TapePlatform::waitingOnAFile(Pc& pc) {
  if (!replaying_) front_.waitingOnAFile(pc);
}

}  // namespace quib
