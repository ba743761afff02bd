#pragma once

#include <cstddef>
#include <optional>

#include "app/script.h"
#include "platform/web/page_holes.h"
#include "race/ghost_trace.h"

namespace quib {

// The ghost's trace as the page makes it: its recording played through once,
// unseen and unheard, on a Pc of its own in the page's loop (web_main.cpp),
// each frame of each hole it steered kept as the window's traceGhost keeps it.
class PageGhostTracer final : public PageHoles {
 public:
  explicit PageGhostTracer(const Script& script);

  // Throws RunEnded once the keys are used up and no hole they steered is
  // under way.
  void stateBegun(const Pc& pc) const override;
  // The trace, its unended last hole left out.
  GhostTrace take();

 private:
  void frameBegun(const Pc& pc, std::int64_t frame) override;
  void holeEnded(const CourseRecord& course) override;

  GhostTrace trace_;
  Nanos lastKey_ = 0;
};

// The race beside the player's game in the page: the keys the game took,
// the ghost at the player's hole frame, and each hole's end with the ghost's
// hole of the same maze, all handed to the page (web/race.js), which keeps
// the splits and shows them, the keys and the verdict beside and over its
// copy of the picture. It only reads the game.
class PageRace final : public PageHoles {
 public:
  explicit PageRace(std::optional<GhostTrace> ghost);

  void stateBegun(const Pc&) const override {}

 private:
  void frameBegun(const Pc& pc, std::int64_t frame) override;
  void holeEnded(const CourseRecord& course) override;

  std::optional<GhostTrace> ghost_;
  const GhostHole* ghostHole_ = nullptr;
  std::size_t ghostKeys_ = 0;  // of the ghost's hole, those shown
};

}  // namespace quib
