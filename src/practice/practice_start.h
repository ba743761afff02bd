#pragma once

#include <filesystem>

#include "app/practice_hole.h"
#include "host/time.h"
#include "state/game_snapshot.h"

namespace quib {

// Where a practice begins: the game as its hole set-up hands the hole to the
// play loop, the first frame (which takes the start key) not yet played.
struct PracticeStart {
  PracticeHole hole;  // its start key always given: the one the hole starts with
  Nanos startOfDay = 0;
  std::filesystem::path folder;  // the practice PC's files
  GameSnapshot snapshot;
};

// The game is started on a PC of its own, on the files in `folder` (a
// scratch folder holding copies of the player's, laid down afresh for every
// try), and led through its own menus as a player would: the time of day it
// starts at is chosen so that the maze order it draws begins with the maze,
// and the pause at the course choice so that the first hole starts with the
// key (a second when none is asked for). The hole is therefore exactly the
// game's own first hole of a course; nothing of the game is changed or
// skipped. Throws FatalError when no start within a minute gives the hole.
PracticeStart findPracticeStart(const PracticeHole& hole, const std::filesystem::path& folder);

}  // namespace quib
