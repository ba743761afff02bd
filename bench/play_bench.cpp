// One frame of play on each of the twelve mazes, with no delay: what a frame
// costs the processor besides the speed count's wait.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "flow/hole_sequence.h"
#include "flow/sprite_images.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "play/play_loop.h"
#include "state/game.h"

namespace quib {
namespace {

// The machine under the frames: no window, no sound, and a key for every
// prompt of the hole set-up (course length, then any key to begin).
class SetUpPlatform : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc& pc) override { pc.keyBuffer().push(KeyPress{'1', 0, pc.now()}); }
  void tone(const Tone&) override {}
};

// A hole of one maze set up as the course sets it up, the pusher left alone.
struct MazeHole {
  explicit MazeHole(std::int16_t maze) : maze(maze) { begin(); }

  void begin() {
    game.state = GameState{};
    GameState& s = game.state;
    s.snowFlag = -1;
    s.speedCount = 0;
    s.ballDx = -1;
    s.ballDy = -1;
    s.firstHoleMarker = 1;
    s.mazeOrder[1] = maze;
    loadSpriteImages(s);
    pc.PLAYSCREEN();
    pc.SETCOLORS(1, 1);
    firstHoleSetUp(game);
    holeSetUp(game);
    playFrame(game, FrameStart::FrameCounter);
  }

  std::int16_t maze;
  SetUpPlatform platform;
  Pc pc{platform, PcSettings{}};
  Game game{pc};
};

void playLoopFrame(benchmark::State& state) {
  MazeHole hole(static_cast<std::int16_t>(state.range(0)));
  std::int64_t holes = 1;
  for (auto _ : state) {
    if (playFrame(hole.game) != Flow::Play) {
      // The ball dropped in or the time ran out: the next frame is the first
      // of the same hole again, set up outside the timing.
      state.PauseTiming();
      hole.begin();
      ++holes;
      state.ResumeTiming();
    }
  }
  state.counters["holes"] = static_cast<double>(holes);
}
BENCHMARK(playLoopFrame)->DenseRange(1, 12)->ArgName("maze");

}  // namespace
}  // namespace quib
