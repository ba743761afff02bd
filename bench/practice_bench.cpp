// A practice's going back: one frame back from anywhere in a whole attempt
// (the hole's eight minutes, on maze 4, whose frames cost the most), and what
// the attempt keeps for it. A frame back restores the keyframe before it and
// plays the frames between again, so its time depends on how far the frame
// lies after its keyframe: each of the frames of one spacing is measured.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/scratch_folder.h"
#include "host/key_names.h"
#include "practice/practice_session.h"
#include "practice/practice_start.h"

namespace quib {
namespace {

// A turn now and then, as a player steers; the attempt runs until the hole
// clock reaches eight minutes.
class SteeringPlatform final : public Platform {
 public:
  void sync(Pc& pc) override {
    if (pc.framesRun() < nextTurn_) return;
    static constexpr char kTurns[] = "ESDF";
    KeyPress key = *keyFromName(std::string(1, kTurns[turns_++ % 4]));
    key.stamp = pc.now();
    pc.keyBuffer().push(key);
    nextTurn_ = pc.framesRun() + 61 + (turns_ * 29) % 90;
  }
  void waitForKey(Pc&) override {}
  void tone(const Tone&) override {}

 private:
  std::int64_t nextTurn_ = 40;
  std::int64_t turns_ = 0;
};

struct WholeAttempt {
  WholeAttempt() : session(platform, findPracticeStart({4, 'E'}, folder.path())) {
    while (session.playFrame() == PracticeOutcome::Playing) {
    }
  }
  ScratchFolder folder{"quibroll-practice-bench"};
  SteeringPlatform platform;
  PracticeSession session;
};

WholeAttempt& attempt() {
  static WholeAttempt whole;
  return whole;
}

void practiceFrameBack(benchmark::State& state) {
  WholeAttempt& whole = attempt();
  PracticeSession& session = whole.session;
  if (session.outcome() != PracticeOutcome::TimeUp) {
    state.SkipWithError("the attempt did not run its eight minutes");
    return;
  }
  // The last frame of the attempt, kept, is where every step back starts
  // from: each iteration one frame further back into the spacing before it.
  session.save(0);
  const std::int64_t end = session.frame();
  const std::int64_t spacing = static_cast<std::int64_t>(PracticeSession::Spacing{}.emulated / (14'300 * 1000)) + 10;
  std::int64_t offset = 0;
  // The least time each position took: what it costs, without the moments
  // the machine was busy with something else.
  std::vector<double> least(static_cast<std::size_t>(spacing), 1e300);
  for (auto _ : state) {
    state.PauseTiming();
    session.load(0);
    session.stepBack(offset);
    state.ResumeTiming();
    const auto began = std::chrono::steady_clock::now();
    session.stepBack(1);
    double& mine = least[static_cast<std::size_t>(offset)];
    mine = std::min(mine, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
    offset = (offset + 1) % spacing;
  }
  double worst = 0;
  for (const double t : least) {
    if (t < 1e300) worst = std::max(worst, t);
  }
  state.counters["worst_position_us"] = worst;
  state.counters["attempt_frames"] = static_cast<double>(end);
  session.load(0);
}
BENCHMARK(practiceFrameBack)->Unit(benchmark::kMicrosecond);

// What the attempt keeps, and the same at that rate for ten minutes (an
// attempt lasts at most the hole's eight).
void practiceMemory(benchmark::State& state) {
  WholeAttempt& whole = attempt();
  const PracticeSession& session = whole.session;
  std::size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = session.bytesKept());
  const double minutes = static_cast<double>(session.pc().now() - session.start().snapshot.pc.now) / (60.0 * kSecond);
  state.counters["attempt_minutes"] = minutes;
  state.counters["keyframes"] = static_cast<double>(session.keyframes());
  state.counters["MB_kept"] = static_cast<double>(bytes) / 1e6;
  state.counters["MB_for_10_minutes"] = static_cast<double>(bytes) / 1e6 * 10 / minutes;
}
BENCHMARK(practiceMemory);

}  // namespace
}  // namespace quib
