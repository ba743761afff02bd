// A verification in the process, as `quibroll --verify` makes it less the
// program's start: the scratch folder, the replay headless, the digests.
// What bounds how many runs a league verifies a second on one core.
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "app/verification.h"

namespace quib {
namespace {

std::string bytesOf(const std::string& file) {
  std::ifstream in(std::string(QUIBROLL_SOURCE_DIR) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A verification that ends anywhere but at the end of a course of `holes`
// is not the one meant to be timed.
void verifyCourse(benchmark::State& state, const std::string& file, std::size_t holes) {
  const std::string recording = bytesOf(file);
  std::int64_t frames = 0;
  for (auto _ : state) {
    const Verification v = verifyRecording(recording);
    if (v.result != Verification::Result::Finished || v.course.holes.size() != holes) {
      state.SkipWithError((file + " did not verify as a finished course: " + v.reason).c_str());
      return;
    }
    frames = v.frames;
  }
  state.counters["frames"] = static_cast<double>(frames);
}
// A course played, most holes forfeited: 45,580 frames.
BENCHMARK_CAPTURE(verifyCourse, twelveHolesPlayed, "bench/twelve_hole_course.recording", 12)
    ->Unit(benchmark::kMillisecond);
// The league's longest kind: the pusher never steered, most holes run out
// their eight minutes (198,118 frames).
BENCHMARK_CAPTURE(verifyCourse, twelveHolesExpiring, "tests/league/reference/twelve-expiring.txt", 12)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib
