/*
 * Sets the player's hole beside the ghost's hole of the same maze. The follower, moved on by
 * look(), tells hole() and pose() which maze and frame to show, while holeEnded() takes the maze
 * from the course record and leaves its words for verdict().
 */
#include "race/ghost_race.h"

#include <cstdlib>

#include "race/splits_table.h"

namespace quib {

namespace {

const char* endName(const HoleResult& hole) {
  if (hole.forfeit) return "forfeit";
  return hole.expired ? "expired" : "in";
}

}  // namespace

bool GhostRace::look(const CourseWatch& watch, const Pc& pc) { return follower_.look(watch, pc); }

const GhostHole* GhostRace::hole() const { return follower_.inHole() ? trace_.holeOf(follower_.maze()) : nullptr; }

std::optional<HolePose> GhostRace::pose() const {
  const GhostHole* ghost = hole();
  // A ghost hole of 300 frames has poses for frames 0 to 299 and none from 300 on.
  if (ghost == nullptr || follower_.frame() < 0 || follower_.frame() >= static_cast<std::int64_t>(ghost->frames.size()))
    return std::nullopt;
  return ghost->frames[static_cast<std::size_t>(follower_.frame())];
}

std::string GhostRace::holeEnded(const CourseRecord& course) {
  const HoleResult& mine = course.holes.back();
  const int time = clockSeconds(mine.time).value_or(0);
  std::string line = "ghost hole=" + std::to_string(mine.hole) + " maze=" + std::to_string(mine.maze) +
                     " time=" + std::to_string(time);
  const GhostHole* ghost = trace_.holeOf(mine.maze);
  if (ghost == nullptr) {
    // Otherwise the verdict of an earlier hole would stand for this one.
    verdict_.clear();
    return line + " ghost_time=- ghost_end=- result=none by=-";
  }
  const int ghostTime = clockSeconds(ghost->result.time).value_or(0);
  // A hole that did not end with the ball in is behind any that did.
  const bool mineIn = !mine.forfeit && !mine.expired;
  const bool ghostIn = !ghost->result.forfeit && !ghost->result.expired;
  int by = time - ghostTime;
  std::string result = by < 0 ? "ahead" : by > 0 ? "behind" : "level";
  // When only one ball went in, the clocks no longer decide: in at 50 seconds against a forfeit at
  // 20 is ahead, with by=30 still the gap between the clocks.
  if (mineIn != ghostIn) result = mineIn ? "ahead" : "behind";
  by = std::abs(by);
  verdict_ = result == "level" ? "LEVEL WITH THE GHOST"
                               : (result == "ahead" ? "AHEAD BY " : "BEHIND BY ") + std::to_string(by) + " S";
  return line + " ghost_time=" + std::to_string(ghostTime) + " ghost_end=" + endName(ghost->result) +
         " result=" + result + " by=" + std::to_string(by);
}

}  // namespace quib
