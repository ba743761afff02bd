#pragma once

#include <functional>
#include <vector>

#include "host/time.h"
#include "state/flow.h"
#include "state/game_snapshot.h"

namespace quib {

// A steering key of a hole, pressed just before frame `frame` polls the
// keyboard. Frame 0 is the hole's first frame, which takes the start key and
// reads none, so keys begin at frame 1.
struct PlayKey {
  int frame = 0;
  char key = 0;  // 'E', 'D', 'S' or 'F'
};

// The keys that steer the ball into the hole, and how long that takes.
struct HolePlan {
  bool won = false;
  int frames = 0;    // the frames played, the one that finds the hole covered included
  Nanos length = 0;  // emulated time from the hole's first frame to its last
  // What the hole clock last showed, in whole seconds: the time the game
  // counts. It is read every 16 frames, so lines a few frames apart can count
  // the same.
  int clockSeconds = 0;
  std::vector<PlayKey> keys;
};

// Whether `a` is a win that counts less time than `b` (or as much, in less
// emulated time): what the search is after.
bool beats(const HolePlan& a, const HolePlan& b);

// How one beam branches and what it keeps.
struct BeamKind {
  // A key may be pressed every this many frames: a fine spacing finds the
  // exact moment of a turn, a coarse one sees further in the same time.
  int choiceSpacing = 4;
  // At most this many pushers kept behind one state of the ball (0: no
  // limit), so that the beam keeps balls on different ways.
  int pushersOfABall = 0;
  // Whether a line's ball is also measured on the walls to come (on the
  // mazes whose walls change with the frames and the clock, as the line
  // without keys meets them): its way to the hole may be the wait for a
  // shorter way and that way. Such beams keep lines the others leave out,
  // and sometimes lines the walls then fail; a maze whose walls stand still
  // has none.
  bool foresees = false;
  // Whether the ball's way goes through the thin walls, as a ball held by
  // the pusher can (DistanceField::throughThinWalls); only where there are
  // such walls in its way.
  bool tunnels = false;
  // Whether lines are kept by the pusher's way to the hole instead: the
  // pusher drawn over the hole's middle ends it as the ball does, and on
  // maze 12 the hole may jump to where the pusher stands.
  bool pusherCovers = false;
  // When not 0, the pusher is measured, to the pixel, to the place this
  // many pixels ahead of the ball across: a ball that bounces off the pusher
  // at its side reads no probe above or below it in that frame, and the
  // pusher does not move in a frame the ball bounces, so a ball held that
  // way as it meets a thin wall sinks through it (maze 8's bar above its
  // hole). Only with `tunnels`.
  int holdsAhead = 0;
};

struct SearchLimits {
  double seconds = 5;     // wall time for one hole (six times as much while it is not won)
  int jobs = 1;           // threads
  int widestBeam = 2048;  // the search widens its beam up to this many lines of play
  // At each width one beam of each of these kinds; holes differ in which wins.
  std::vector<BeamKind> beams{
      {4, 8},
      {4, 0, false, false, true},  // the pusher to the hole
      {8, 8},
      {2, 8},
      {4, 0},
      {16, 0},
      {4, 8, true},  // the walls to come
      {8, 0, true},
      {8, 0, false, true},  // through thin walls
      {4, 0, false, true, false, 8},
      {2, 0, false, true, false, 8},  // the ball held at a thin wall
  };
  // After a width whose beams found a better line, that line is searched
  // again from this many points evenly along it (0: not at all), so that
  // refining costs about as much as the beams of the width.
  int refinePoints = 10;
  // The share of `seconds` left at the end for the key times of the best
  // line, and how many passes over its keys that search makes at most
  // (0: none). It ends sooner when a pass changes nothing.
  double keyTimesShare = 0.2;
  int keyTimePasses = 8;
};

// What the search has got to, reported after every beam.
struct SearchProgress {
  int beam = 0;
  double seconds = 0;
  const HolePlan* best = nullptr;
};
using SearchReport = std::function<void(const SearchProgress&)>;

// Searches the steering of one hole from `start`, a snapshot taken when the
// hole set-up has handed over to the play loop (the first frame not yet
// played). A beam search: every few frames each line of play kept branches
// into no key and the three keys that turn the pusher, and the lines whose
// ball is nearest the hole along its free paths (and, among those, whose
// pusher is nearest the ball) are kept, unless they can no longer beat the
// best win. The beam is widened while time is left, and a better line that a
// width found is refined at that width (as refineHole does); the fastest win
// found is returned.
HolePlan searchHole(const GameSnapshot& start, const SearchLimits& limits, const SearchReport& report = {});

// Searches again from points along `line`, a win of the hole that starts at
// `start`: at each width up to `limits.widestBeam`, from each point, latest
// first, a beam (of the kinds in turn) plays on from the line's state there
// and keeps only lines that can still beat the best. The result is never
// worse than `line`; its clock and length are measured again by playing it.
HolePlan refineHole(const GameSnapshot& start, const HolePlan& line, const SearchLimits& limits);

// Plays a hole in `game` from its first frame with the keys of `plan`, each
// handed to `press` just before its frame, and returns the state that
// follows the hole (HoleEnd once the ball has dropped in).
Flow playPlan(Game& game, const HolePlan& plan, const std::function<void(char)>& press);

}  // namespace quib
