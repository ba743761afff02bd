#pragma once

#include <filesystem>

#include "app/practice_hole.h"
#include "app/script.h"

namespace quib {

// --headless --practice MAZE[,KEY]: the script's keys play the maze's hole
// once, their times counted from the moment the hole begins, on a PC of its
// own whose files are copies of the data folder's (which is only read). One
// line on the standard output tells how the hole ended:
//   practice maze=6 key=F outcome=won time=0:23 frames=1612 digest=...
// (outcome won, time-up, forfeited, quit, or ended when the script ran out
// first). Returns the exit status.
int runHeadlessPractice(const PracticeHole& hole, Script script, const std::filesystem::path& dataFolder);

}  // namespace quib
