// What a recording's marks of the emulated time cost the window: the check at
// every host call, a mark written and forced to the disk, and the bytes and
// the time they add to a twelve-hole course recorded as the window records it.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/script.h"
#include "app/script_player.h"
#include "app/session_recorder.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

fs::path freshDirectory() {
  fs::path dir = fs::temp_directory_path() / ("quibroll-marks-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A quiet stretch of play: a host call every nanosecond never reaches the
// second after which a mark is due.
void markCheck(benchmark::State& state) {
  const fs::path dir = freshDirectory();
  {
    SessionRecorder recorder(dir / "quiet.txt", 0, {});
    Nanos now = 0;
    for (auto _ : state) {
      recorder.reached(++now);
      benchmark::DoNotOptimize(now);
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(markCheck);

// A mark at every call, each a second of play after the last: written, and
// forced to the disk as every line is at most once a second of play.
void markWritten(benchmark::State& state) {
  const fs::path dir = freshDirectory();
  {
    SessionRecorder recorder(dir / "marks.txt", 0, {});
    Nanos now = 0;
    for (auto _ : state) recorder.reached(now += SessionRecorder::kMarkInterval);
  }
  fs::remove_all(dir);
}
BENCHMARK(markWritten)->Unit(benchmark::kMicrosecond);

// A recording replayed as the window plays it again and records it: every
// key reaches the game and the new recording at its time, the recorder sees
// every host call, and a wait for a key passes in the window's slices of
// 100 ms.
class Rerecording final : public Platform {
 public:
  Rerecording(Script script, SessionRecorder& recorder, bool marks)
      : player_(std::move(script), nullptr), recorder_(recorder), marks_(marks) {}
  void sync(Pc& pc) override {
    ++calls;
    if (marks_) recorder_.reached(pc.now());
    runScriptRecorded(player_, pc, false, &recorder_);
  }
  void waitForKey(Pc& pc) override {
    for (;;) {
      ++calls;
      if (marks_) recorder_.reached(pc.now());
      runScriptRecorded(player_, pc, true, &recorder_);
      if (!pc.keyBuffer().empty()) return;
      const std::optional<Nanos> next = player_.nextCommandTime();
      if (!next) throw RunEnded{0, ""};
      pc.advanceTo(std::min(*next, pc.now() + 100 * kMillisecond));
    }
  }
  void tone(const Tone& /*tone*/) override {}
  std::int64_t calls = 0;  // the host calls the recorder saw

 private:
  ScriptPlayer player_;
  SessionRecorder& recorder_;
  bool marks_;
};

// The course recorded with marks (the argument 1) or without (0): the time of
// the whole replay, and the recording's size.
void courseRecorded(benchmark::State& state, const std::string& file) {
  const ParsedScript parsed = readScript(std::string(QUIBROLL_SOURCE_DIR) + "/" + file);
  if (!parsed.script) {
    state.SkipWithError((file + " does not read").c_str());
    return;
  }
  const bool marks = state.range(0) != 0;
  std::uintmax_t bytes = 0;
  std::int64_t frames = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = freshDirectory();
    state.ResumeTiming();
    {
      SessionRecorder recorder(dir / "again.txt", *parsed.script->clock, parsed.script->files);
      Rerecording platform(*parsed.script, recorder, marks);
      Pc pc(platform, PcSettings{*parsed.script->clock, dir});
      try {
        runQuibRoll(pc);
      } catch (const RunEnded&) {
        // The recording's keys are used up.
      }
      frames = pc.framesRun();
      calls = platform.calls;
    }
    state.PauseTiming();
    bytes = fs::file_size(dir / "again.txt");
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["calls"] = static_cast<double>(calls);
}
// A course played, about a minute a hole (811 s).
BENCHMARK_CAPTURE(courseRecorded, twelveHolesPlayed, "bench/twelve_hole_course.recording")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
// The longest kind: most holes run out their eight minutes (7,268 s).
BENCHMARK_CAPTURE(courseRecorded, twelveHolesExpiring, "tests/league/reference/twelve-expiring.txt")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib
