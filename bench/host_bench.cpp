// The emulated PC's hot paths: what every frame of play does dozens of times.
#include <string>

#include <benchmark/benchmark.h>

#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "host/screen_picture.h"

namespace quib {
namespace {

// Each callback returns at once, so the timings hold the Pc's own work. waitForKey pushes no key,
// so nothing measured here may depend on one arriving.
class QuietPlatform : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc&) override {}
  void tone(const Tone&) override {}
};

struct Bench {
  // Declared before pc, whose initialiser takes it: members are built in this order and destroyed
  // in the reverse.
  QuietPlatform platform;
  Pc pc{platform, PcSettings{}};
  Bench() {
    pc.PLAYSCREEN();
    pc.SETCOLORS(1, 1);
    pc.GPRINT(std::string(40, '\xDB'), 10, 1, 2, 0, -1);
  }
};

const Sprite kBall{{16, 8, 0, 16385, 4100, -15341, -15341, 4100, 16385, 0}};

void getPixel(benchmark::State& state) {
  Bench b;
  std::int16_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.pc.GETPIXEL(x, 77));
    // 7 and 320 share no factor, so x visits all 320 columns before it repeats: 0, 7 and so on up
    // to 315, then 322 % 320 = 2.
    x = static_cast<std::int16_t>((x + 7) % 320);
  }
}
BENCHMARK(getPixel);

void putSprite(benchmark::State& state) {
  Bench b;
  const auto x = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    b.pc.PUTSPRITE(x, 50, kBall);
    benchmark::ClobberMemory();
  }
}
// One column that is a multiple of eight and one that is odd, timed apart because a sprite's
// alignment may change its cost.
BENCHMARK(putSprite)->Arg(8)->Arg(13);

void gprintLine(benchmark::State& state) {
  Bench b;
  const std::string line(40, 'Q');
  for (auto _ : state) {
    b.pc.GPRINT(line, 12, 1, 3, 0, -1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(gprintLine);

void saveAndRestoreScreen(benchmark::State& state) {
  Bench b;
  SaveArea area;
  for (auto _ : state) {
    b.pc.SAVESCREEN(area, -1);
    b.pc.RESTORESCREEN(area, -1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(saveAndRestoreScreen);

// What a window does for every picture it shows.
void pictureOfThePlayScreen(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(renderScreen(b.pc));
}
BENCHMARK(pictureOfThePlayScreen);

}  // namespace
}  // namespace quib
