/*
 * Plays one hole a frame at a time and can return to any earlier frame of it. While the attempt
 * plays, line_ gathers snapshots in frame order beside the inputs on the tape. Going back restores
 * one of those snapshots and runs the frames after it from the tape, while a slot restores its own
 * snapshot directly. Restart, going back and loading each change line_ and then hand its inputs to
 * platform_.live().
 */
#include "practice/practice_session.h"

#include <algorithm>
#include <stdexcept>

#include "host/pc_settings.h"
#include "play/play_loop.h"
#include "widgets/time_strings.h"

namespace quib {

// Members are built in the order the header declares them. `start` is moved into start_ first, so
// pc_ and first_ must read start_, not the parameter.
PracticeSession::PracticeSession(Platform& front, PracticeStart start, Spacing spacing)
    : start_(std::move(start)),
      spacing_(spacing),
      platform_(front),
      pc_(platform_, PcSettings{start_.startOfDay, start_.folder}),
      game_(pc_),
      first_(std::make_shared<const Keyframe>(Keyframe{0, start_.snapshot})) {
  // Puts the frame 0 keyframe into line_, which keepKeyframe() and goTo() count on finding.
  restart();
}

std::string PracticeSession::holeTime() const {
  std::string elapsed;
  ELAPSED(game_.state.holeStartTime, game_.state.lastClockReading, elapsed);
  // Eight characters such as 00:03:07 become 3:07; any other length is returned whole.
  return elapsed.size() == 8 ? elapsed.substr(4) : elapsed;
}

Flow PracticeSession::runFrame() {
  platform_.startFrame(frame_);
  // The first frame takes the start key, as the play loop's first does.
  const Flow next = quib::playFrame(game_, frame_ == 0 ? FrameStart::FrameCounter : FrameStart::Top);
  // Counted only once the frame has returned: if an exception breaks it off, frame_ still names
  // that frame, and stepBack(0) can go to its start.
  ++frame_;
  return next;
}

PracticeOutcome PracticeSession::playFrame() {
  if (outcome_ != PracticeOutcome::Playing) return outcome_;
  const Flow next = runFrame();
  switch (next) {
    case Flow::Play: break;
    case Flow::HoleEnd:
      outcome_ = game_.state.forfeitFlag == 1 ? PracticeOutcome::Forfeited : PracticeOutcome::Won;
      break;
    case Flow::TimeLimitEnd: outcome_ = PracticeOutcome::TimeUp; break;
    case Flow::RestartEntry:
      // A new game asked for in the hole: the practice's new game is the hole again.
      restart();
      return outcome_;
    default: outcome_ = PracticeOutcome::Quit; break;
  }
  if (outcome_ == PracticeOutcome::Playing) keepKeyframe();
  return outcome_;
}

void PracticeSession::keepKeyframe() {
  const Keyframe& last = *line_.keyframes.back();
  // Either limit alone is enough: with the default spacing, 900 frames that took 4.2 seconds bring
  // a keyframe, and so do 4096 frames that took 3.
  if (frame_ - last.frame < spacing_.frames && pc_.now() - last.snapshot.pc.now < spacing_.emulated) return;
  auto keyframe = std::make_shared<Keyframe>();
  keyframe->frame = frame_;
  takeSnapshot(game_, keyframe->snapshot);
  line_.keyframes.push_back(std::move(keyframe));
}

void PracticeSession::restart() {
  line_ = Line{{}, {first_}};
  restoreSnapshot(game_, first_->snapshot);
  frame_ = 0;
  outcome_ = PracticeOutcome::Playing;
  platform_.live(line_.inputs);
}

void PracticeSession::stepBack(std::int64_t frames) {
  // An attempt that has ended stands at the end of its last frame: nothing was broken off.
  if (frames == 0 && outcome_ != PracticeOutcome::Playing) return;
  goTo(std::max<std::int64_t>(0, frame_ - frames));
}

// With keyframes at 0, 4096 and 8192, a target of 5000 drops the last, restores 4096 and plays 904
// frames again. The target must not be negative, so that the keyframe at frame 0 always remains.
void PracticeSession::goTo(std::int64_t target) {
  // The last keyframe at or before the target, and the tape from its frame.
  const auto after = std::upper_bound(line_.keyframes.begin(), line_.keyframes.end(), target,
                                      [](std::int64_t frame, const auto& keyframe) { return frame < keyframe->frame; });
  line_.keyframes.erase(after, line_.keyframes.end());
  const Keyframe& from = *line_.keyframes.back();
  const auto inputsFrom = [&](std::int64_t frame) {
    return std::lower_bound(line_.inputs.begin(), line_.inputs.end(), frame,
                            [](const InputEvent& event, std::int64_t f) { return event.frame < f; });
  };
  restoreSnapshot(game_, from.snapshot);
  frame_ = from.frame;
  platform_.replay(line_.inputs, static_cast<std::size_t>(inputsFrom(frame_) - line_.inputs.begin()));
  while (frame_ < target) {
    // Calls runFrame() rather than playFrame(), so that frames played again add no keyframes and
    // leave outcome_ alone.
    if (runFrame() != Flow::Play) throw std::logic_error("a practice's frame played again ended the hole early");
  }
  // What came at the target frame and after belongs to frames played no more.
  line_.inputs.erase(inputsFrom(target), line_.inputs.end());
  platform_.live(line_.inputs);
  outcome_ = PracticeOutcome::Playing;
}

void PracticeSession::save(int slot) {
  auto here = std::make_shared<Keyframe>();
  here->frame = frame_;
  takeSnapshot(game_, here->snapshot);
  // The line's copy shares its keyframes by pointer. `here` is needed besides them, as the frame
  // may lie between two keyframes. A slot outside 0-3 makes at() throw.
  slots_.at(static_cast<std::size_t>(slot)) = Slot{line_, frame_, outcome_, std::move(here)};
}

bool PracticeSession::load(int slot) {
  const std::optional<Slot>& kept = slots_.at(static_cast<std::size_t>(slot));
  if (!kept) return false;
  // Copied, not moved, so the same slot can be taken back again.
  line_ = kept->line;
  frame_ = kept->frame;
  outcome_ = kept->outcome;
  restoreSnapshot(game_, kept->here->snapshot);
  platform_.live(line_.inputs);
  return true;
}

std::size_t PracticeSession::bytesKept() const {
  std::size_t bytes = line_.keyframes.size() * (sizeof(Keyframe) + sizeof(line_.keyframes[0]));
  for (const InputEvent& event : line_.inputs) bytes += sizeof event + event.pressed.size() * sizeof(KeyPress);
  return bytes;
}

std::vector<KeyPress> PracticeSession::keysPlayed() const {
  std::vector<KeyPress> keys;
  for (const InputEvent& event : line_.inputs) {
    for (KeyPress key : event.pressed) {
      key.stamp -= start_.snapshot.pc.now;
      keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace quib
