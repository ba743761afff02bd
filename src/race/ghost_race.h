#pragma once

#include <optional>
#include <string>

#include "race/ghost_trace.h"
#include "race/hole_follower.h"

namespace quib {

// The player's course against a ghost. For each hole whose maze the ghost
// has played, the ghost's pusher and ball run from the moment the player's
// hole starts, frame for frame; at the hole's end the two hole clocks are
// compared. Everything is read off the player's game, never written.
class GhostRace {
 public:
  explicit GhostRace(GhostTrace trace) : trace_(std::move(trace)) {}

  // At each of the player's host calls; true when a frame of play has begun.
  bool look(const CourseWatch& watch, const Pc& pc);

  // The ghost's hole for the player's hole under way, if the ghost played its maze.
  const GhostHole* hole() const;
  // The ghost at the player's hole frame; none out of play, for a maze the
  // ghost has not played, or once the ghost's own hole has ended.
  std::optional<HolePose> pose() const;
  const HoleFollower& follower() const { return follower_; }
  const GhostTrace& trace() const { return trace_; }

  // For CourseWatch::Events::holeEnded: the line for the hole that has just
  // ended, "ghost hole=3 maze=9 time=41 ghost_time=38 ghost_end=in
  // result=behind by=3", with result ahead, behind, level, or none when the
  // ghost has not played the maze (time and by then "-").
  std::string holeEnded(const CourseRecord& course);
  // "AHEAD BY 3 S", "BEHIND BY 3 S", "LEVEL": the last hole against the
  // ghost's; empty when there was no ghost to race.
  const std::string& verdict() const { return verdict_; }

 private:
  GhostTrace trace_;
  HoleFollower follower_;
  std::string verdict_;
};

}  // namespace quib
