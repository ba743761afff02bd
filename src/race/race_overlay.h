#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "race/ghost_race.h"
#include "race/hole_follower.h"

namespace quib {

class CourseWatch;
class Pc;
struct Picture;

// What a front end draws over its own copy of the picture while the player
// races, never into the PC's screen: the ghost's pusher and ball as
// outlines with "ahead / behind by N s" at each hole's end, the splits of
// the course so far (on a key), and the last keys with their times (on a
// key, in a playback, and the ghost's beside a ghost). It only reads the
// game, through the course watch and the Pc.
class RaceOverlay {
 public:
  // The keys are shown from the start when `keysShown`.
  RaceOverlay(std::optional<GhostRace> ghost, bool keysShown);

  // The player's game, once its watch is made.
  void watch(const CourseWatch& watch) { watch_ = &watch; }

  // At each of the player's host calls.
  void look(const Pc& pc);
  // What it draws may have changed since the last call.
  bool takeChange();

  void toggleSplits();
  void toggleKeys();
  bool splitsShown() const { return splitsShown_; }
  bool keysShown() const { return keysShown_; }

  // For CourseWatch::Events::holeEnded, with the hole's split line
  // (splitLine's form; empty when there are no splits): gives the ghost's
  // line for the hole, empty without a ghost.
  std::string holeEnded(const CourseRecord& course, const std::string& split);

  void drawOver(Picture& picture) const;

  const GhostRace* ghost() const { return ghost_ ? &*ghost_ : nullptr; }
  // The player's last keys in the hole under way, oldest first.
  const std::deque<ShownKey>& keys() const { return keys_; }

 private:
  void drawGhost(Picture& picture) const;
  void drawKeys(Picture& picture) const;
  void drawSplits(Picture& picture) const;

  const CourseWatch* watch_ = nullptr;
  std::optional<GhostRace> ghost_;
  HoleFollower mine_;
  std::deque<ShownKey> keys_;
  Nanos intoHole_ = 0;
  Nanos now_ = 0;
  std::vector<std::string> splits_;  // the course's split lines so far
  int courses_ = 0;
  std::string verdict_;
  Nanos verdictAt_ = 0;
  bool splitsShown_ = false;
  bool keysShown_ = false;
  bool changed_ = true;
};

}  // namespace quib
