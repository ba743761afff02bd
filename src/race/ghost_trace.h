#pragma once

#include <string>
#include <vector>

#include "app/course_watch.h"
#include "app/script.h"
#include "host/sprite.h"
#include "race/hole_follower.h"

namespace quib {

// One hole of the ghost's run: the pose of each of its frames, the keys it
// took, and how it ended.
struct GhostHole {
  HoleResult result;             // its maze, hole clock and end, as the course watch saw it
  std::vector<HolePose> frames;  // frame n: as the hole's n-th frame began
  std::vector<ShownKey> keys;
};

// A ghost: the holes of a recording, replayed on a game of its own.
struct GhostTrace {
  std::vector<GhostHole> holes;  // in the order played
  Sprite ball;                   // the images its game drew them with
  Sprite pusher;
  // The first hole it played of the maze; none when it played none.
  const GhostHole* holeOf(int maze) const;
};

// Plays the recording or script on a Pc of its own, headless, in a scratch
// folder laid down from its files (its shots and dumps left out), and keeps
// each hole it played; the run stops once its keys are used up and no hole
// they steered is still under way. Throws FatalError, in plain words, when
// the game it plays ends with an error.
GhostTrace traceGhost(Script script);

// The holes of `more` whose mazes `trace` has not played yet.
void takeIn(GhostTrace& trace, const GhostTrace& more);

}  // namespace quib
