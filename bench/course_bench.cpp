// A whole game without a window, as the headless runner plays it: the title,
// the instructions, a six-hole course in which every hole runs out its eight
// minutes, the best scores and the farewell. What bounds how much a replay,
// a test or a soak run can play in a given time.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "app/script.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "platform/headless/headless_platform.h"

namespace quib {
namespace {

std::filesystem::path freshDirectory() {
  auto dir = std::filesystem::temp_directory_path() / ("quibroll-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

void expiringCourse(benchmark::State& state) {
  const ParsedScript parsed = readScript(QUIBROLL_SOURCE_DIR "/bench/expiring_course.script");
  if (!parsed.script) {
    state.SkipWithError("bench/expiring_course.script does not read");
    return;
  }
  std::size_t tones = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path directory = freshDirectory();
    state.ResumeTiming();

    HeadlessPlatform platform(*parsed.script);
    Pc pc(platform, PcSettings{*parsed.script->clock, directory});
    try {
      runQuibRoll(pc);
    } catch (const RunEnded&) {
      // A run that ends early is caught by the check of the scores below.
    }
    tones = platform.tones().size();

    state.PauseTiming();
    // Six expired holes make a course of 48 minutes; anything else is not
    // the run this benchmark is meant to time.
    const std::string best = firstLine(directory / "QUIBROLL.DAT");
    std::filesystem::remove_all(directory);
    if (best.rfind("ABC,0:48:00, 6", 0) != 0) {
      state.SkipWithError(("the course did not run out all six holes: best score \"" + best + "\"").c_str());
      return;
    }
    state.ResumeTiming();
  }
  state.counters["tones"] = static_cast<double>(tones);
}
BENCHMARK(expiringCourse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib
