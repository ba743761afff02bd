// What a ghost costs: replaying its recording before the game starts, and
// the race's look at every host call of the player's game with its drawing
// over a picture at each frame, against the same course without it.
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "app/course_watch.h"
#include "app/data_file_images.h"
#include "app/headless_replay.h"
#include "app/scratch_folder.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "host/screen_picture.h"
#include "race/ghost_source.h"
#include "race/race_overlay.h"

namespace quib {
namespace {

std::string bytesOf(const std::string& file) {
  std::ifstream in(std::string(QUIBROLL_SOURCE_DIR) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kCourse = "bench/twelve_hole_course.recording";

// The replay --verify runs, with the race looking at each call and drawing
// at each frame, as the window does.
class Raced final : public Platform {
 public:
  Raced(Script script, RaceOverlay* race) : replay_(std::move(script), 4 * 3600 * kSecond), race_(race) {}
  void sync(Pc& pc) override {
    look(pc);
    replay_.sync(pc);
  }
  void waitForKey(Pc& pc) override {
    look(pc);
    replay_.waitForKey(pc);
  }
  void tone(const Tone&) override {}
  std::int64_t drawn = 0;

 private:
  void look(const Pc& pc) {
    if (race_ == nullptr) return;
    race_->look(pc);
    if (pc.framesRun() == frames_) return;
    frames_ = pc.framesRun();
    race_->drawOver(picture_);
    ++drawn;
  }
  HeadlessReplay replay_;
  RaceOverlay* race_;
  std::int64_t frames_ = -1;
  Picture picture_{320, 200, std::vector<std::uint8_t>(320 * 200 * 3)};
};

void playCourse(benchmark::State& state, bool withGhost) {
  const Script script = parseScript(bytesOf(kCourse)).script.value();
  const GhostTrace ghost = loadGhost("par", ".");
  std::int64_t frames = 0;
  std::int64_t drawn = 0;
  for (auto _ : state) {
    const ScratchFolder folder("quibroll-bench");
    layDownDataFiles(folder.path(), script.files);
    RaceOverlay race(GhostRace(ghost), true);
    race.toggleSplits();
    Raced platform(script, withGhost ? &race : nullptr);
    Pc pc(platform, PcSettings{script.clock.value_or(0), folder.path()});
    CourseWatch watch(pc);
    race.watch(watch);
    try {
      watch.run();
    } catch (const RunEnded&) {
    }
    if (watch.courses().empty() || watch.courses().front().holes.size() != 12) {
      state.SkipWithError("the course did not play its twelve holes");
      return;
    }
    frames = pc.framesRun();
    drawn = platform.drawn;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["drawn"] = static_cast<double>(drawn);
}
// The difference of the two, a frame, is the race's cost a frame in the window.
BENCHMARK_CAPTURE(playCourse, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playCourse, withParGhostKeysAndSplits, true)->Unit(benchmark::kMillisecond);

void loadParGhost(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loadGhost("par", "."));
}
BENCHMARK(loadParGhost)->Unit(benchmark::kMillisecond);

void traceACourse(benchmark::State& state) {
  const Script script = parseScript(bytesOf(kCourse)).script.value();
  for (auto _ : state) benchmark::DoNotOptimize(traceGhost(script));
}
BENCHMARK(traceACourse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib
