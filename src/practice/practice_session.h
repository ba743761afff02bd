#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/keyboard.h"
#include "host/pc.h"
#include "practice/input_tape.h"
#include "practice/practice_start.h"
#include "state/flow.h"
#include "state/game.h"
#include "state/game_snapshot.h"

namespace quib {

// How an attempt at the hole stands.
enum class PracticeOutcome {
  Playing,
  Won,        // the ball dropped in
  TimeUp,     // the hole clock reached eight minutes
  Forfeited,  // the player gave the hole up
  Quit,       // the player quit the game
};

// One maze as a hole, again and again, on a PC of its own. The session plays
// it a frame at a time, so that between two frames the whole game is a
// value: an attempt can start again at once, go back any number of frames,
// and be kept in one of four slots and taken back. Going back restores the
// nearest keyframe before the frame wanted and plays the frames between
// again from the tape of what the front end gave the PC; the frames played
// again are the frames played the first time, so the game goes on from there
// exactly as it would have.
class PracticeSession {
 public:
  static constexpr int kSlots = 4;

  // A keyframe is kept when this many frames, or this much emulated time,
  // have been played since the last: going back never plays more than that
  // again, and ten minutes of play keep about 150 of them.
  struct Spacing {
    std::int64_t frames = 4096;
    Nanos emulated = 4 * kSecond;
  };

  // The front end's platform shows and sounds the practice's frames and
  // brings the player's keys; `start` is where every attempt begins.
  PracticeSession(Platform& front, PracticeStart start, Spacing spacing);
  PracticeSession(Platform& front, PracticeStart start) : PracticeSession(front, std::move(start), Spacing{}) {}

  Pc& pc() { return pc_; }
  const Pc& pc() const { return pc_; }
  const Game& game() const { return game_; }
  const PracticeStart& start() const { return start_; }
  // The frames the attempt has played, and how it stands.
  std::int64_t frame() const { return frame_; }
  PracticeOutcome outcome() const { return outcome_; }
  // The hole clock as the status row last showed it, m:ss.
  std::string holeTime() const;

  // One frame of play. An attempt that has ended plays no more: start it
  // again, go back or take a slot.
  PracticeOutcome playFrame();
  void restart();
  // Back by `frames`, at most to the attempt's start; by 0, to the start of
  // a frame that a stop of the run broke off.
  void stepBack(std::int64_t frames);
  void save(int slot);
  // False when the slot holds nothing yet.
  bool load(int slot);

  // What the attempt keeps to go back with: its keyframes and its tape.
  std::size_t bytesKept() const;
  std::size_t keyframes() const { return line_.keyframes.size(); }
  // The keys that brought the attempt where it stands, stamped from the hole's
  // start: the line of play a practice recording holds.
  std::vector<KeyPress> keysPlayed() const;

 private:
  struct Keyframe {
    std::int64_t frame = 0;
    GameSnapshot snapshot;
  };
  // An attempt up to where it stands.
  struct Line {
    std::vector<InputEvent> inputs;
    std::vector<std::shared_ptr<const Keyframe>> keyframes;  // the first at frame 0
  };
  struct Slot {
    Line line;
    std::int64_t frame = 0;
    PracticeOutcome outcome = PracticeOutcome::Playing;
    std::shared_ptr<const Keyframe> here;
  };

  Flow runFrame();
  void goTo(std::int64_t target);
  void keepKeyframe();

  PracticeStart start_;
  Spacing spacing_;
  TapePlatform platform_;
  Pc pc_;
  Game game_;
  std::shared_ptr<const Keyframe> first_;
  Line line_;
  std::int64_t frame_ = 0;
  PracticeOutcome outcome_ = PracticeOutcome::Playing;
  std::array<std::optional<Slot>, kSlots> slots_;
};

}  // namespace quib
