// What branching a run costs: a snapshot of the whole game in play, and its
// restore, as the solver makes them for every line it tries.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "flow/quibroll.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "play/play_loop.h"
#include "state/game.h"
#include "state/game_snapshot.h"

namespace quib {
namespace {

class MenuPlatform : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc& pc) override {
    // G for the instructions, then 1 and a key to begin the first hole.
    static constexpr KeyPress kKeys[] = {{'G', 34, 0}, {'1', 2, 0}, {' ', 57, 0}};
    pc.advanceTo(pc.now() + kSecond);
    if (next_ < 3) pc.keyBuffer().push(kKeys[next_++]);
  }
  void tone(const Tone&) override {}

 private:
  int next_ = 0;
};

// A folder for the game's files while it starts, removed afterwards.
struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quibroll-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// A game a few seconds into its first hole.
struct GameInPlay {
  GameInPlay() {
    Flow state = Flow::ProgramStart;
    while (state != Flow::Play) state = runFlowState(game, state);
    playFrame(game, FrameStart::FrameCounter);
    for (int i = 0; i < 200 && playFrame(game) == Flow::Play; ++i) {
    }
  }
  MenuPlatform platform;
  Folder folder;
  Pc pc{platform, PcSettings{12 * 3600 * kSecond, folder.path}};
  Game game{pc};
};

void BM_TakeSnapshot(benchmark::State& state) {
  GameInPlay run;
  GameSnapshot snapshot;
  for (auto _ : state) {
    takeSnapshot(run.game, snapshot);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_TakeSnapshot);

void BM_RestoreSnapshot(benchmark::State& state) {
  GameInPlay run;
  GameSnapshot snapshot;
  takeSnapshot(run.game, snapshot);
  for (auto _ : state) {
    restoreSnapshot(run.game, snapshot);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestoreSnapshot);

// One line of the search: a restore and the four frames of one choice.
void BM_RestoreAndFourFrames(benchmark::State& state) {
  GameInPlay run;
  GameSnapshot snapshot;
  takeSnapshot(run.game, snapshot);
  for (auto _ : state) {
    restoreSnapshot(run.game, snapshot);
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(playFrame(run.game));
  }
}
BENCHMARK(BM_RestoreAndFourFrames);

}  // namespace
}  // namespace quib
