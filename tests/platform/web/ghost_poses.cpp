// The browser tests' reference for the ghost: a recording traced as the
// window's --ghost traces it (race/ghost_trace.h), and the ghost's pose at
// every frame of every hole it steered, one a line:
// "maze frame ballX ballY pusherX pusherY".
#include <cstdio>

#include "app/script.h"
#include "host/errors.h"
#include "race/ghost_trace.h"

int main(int argc, char** argv) {
  using namespace quib;
  if (argc != 2) {
    std::fprintf(stderr, "usage: quibroll_ghost_poses RECORDING\n");
    return 2;
  }
  ParsedScript read = readScript(argv[1]);
  if (read.error) {
    std::fprintf(stderr, "%s\n", scriptErrorText(argv[1], *read.error).c_str());
    return 2;
  }
  try {
    const GhostTrace trace = traceGhost(std::move(*read.script));
    for (const GhostHole& hole : trace.holes) {
      for (std::size_t frame = 0; frame < hole.frames.size(); ++frame) {
        const HolePose& pose = hole.frames[frame];
        std::printf("%d %zu %d %d %d %d\n", hole.result.maze, frame, pose.ball.x, pose.ball.y, pose.pusher.x,
                    pose.pusher.y);
      }
    }
  } catch (const FatalError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
