#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mazes/maze.h"
#include "play/play_loop.h"
#include "play_bench.h"

namespace quib {
namespace {

using testing::PlayBench;

// Where the pieces stand after one frame.
struct Step {
  Point pusher;
  Point ball;
  std::int16_t direction;
  Flow flow;
  friend bool operator==(const Step&, const Step&) = default;
};

// A player's turns: at frame `frame`, the key for `direction` (1 up, 2 down,
// 3 left, 4 right).
struct Turn {
  int frame;
  int direction;
};

// A maze played frame by frame from its start, the turns typed as the keys
// `keys` give them, until the hole ends or 4000 frames have passed.
std::vector<Step> pusherPath(int maze, const std::vector<Turn>& turns, const std::vector<KeyPress>& keys) {
  PlayBench b;
  MazeStart start;
  DRAWMAZE(b.pc, b.game.windows, static_cast<std::int16_t>(maze), -1, start);
  b.s.mazeNumber = static_cast<std::int16_t>(maze);
  b.s.pusher = b.s.pusherStart = start.pusher;
  b.s.ball = start.ball;
  b.s.hole = start.hole;
  b.s.speedCount = 0;
  b.s.key = "F";
  b.drawPieces();
  std::vector<Step> path;
  std::size_t next = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    if (next < turns.size() && turns[next].frame == frame) {
      b.pc.keyBuffer().push(keys[static_cast<std::size_t>(turns[next].direction - 1)]);
      ++next;
    }
    const Flow flow = playFrame(b.game, frame == 0 ? FrameStart::FrameCounter : FrameStart::Top);
    path.push_back(Step{b.s.pusher, b.s.ball, b.s.pusherDirection, flow});
    if (flow != Flow::Play) break;
  }
  return path;
}

const std::vector<KeyPress> kLetters{{'E', 18, 0}, {'D', 32, 0}, {'S', 31, 0}, {'F', 33, 0}};
const std::vector<KeyPress> kLowerCase{{'e', 18, 0}, {'d', 32, 0}, {'s', 31, 0}, {'f', 33, 0}};
const std::vector<KeyPress> kArrows{{0, 72, 0}, {0, 80, 0}, {0, 75, 0}, {0, 77, 0}};

TEST(ArrowSteering, TheArrowsGiveThePathOfTheLettersFrameForFrame) {
  std::vector<Turn> turns;
  turns.reserve(90);
  for (int i = 0; i < 90; ++i) turns.push_back(Turn{7 + 41 * i, 1 + (i * 7 + i / 4) % 4});
  for (const int maze : {1, 3, 6, 10}) {
    SCOPED_TRACE("maze " + std::to_string(maze));
    const std::vector<Step> byLetters = pusherPath(maze, turns, kLetters);
    EXPECT_EQ(pusherPath(maze, turns, kArrows), byLetters);
    EXPECT_EQ(pusherPath(maze, turns, kLowerCase), byLetters);
    // The turns do steer: without them the pusher goes another way.
    EXPECT_NE(pusherPath(maze, {}, kLetters), byLetters);
    ASSERT_GT(byLetters.size(), 200u);
  }
}

}  // namespace
}  // namespace quib
