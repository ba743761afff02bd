// The solver against a plain random-restart search given the same CPU time,
// on the first hole of courses from random clocks: a bar for the search that
// no clock of the par table was picked to pass.
//
//   quibroll_solver_race [--per-maze N] [--maze M] [--clock C] [--seconds S] [--jobs J]
//                        [--start-key K] [--random-share R] [--key-time-passes P] [--seed X]
//
// For each maze (or maze M alone, or the clock C alone), N clocks drawn at random (hour, minute,
// second and hundredths) that put it first; for each, searchHole with S
// seconds on J threads (the first hole started with K when given), then the random search on J threads until it has
// used R times (default 1) as much CPU time as the solver did. P sets the
// solver's passes over the key times of its best line (0: none).
//
//   quibroll_solver_race --every-start W [--jobs J] [--seed X]
//
// Every way a hole of each maze can begin (the ball's direction and the
// start key), shown lost with the reason or searched with a beam of W. Prints one line a clock and a count of the
// clocks on which each was faster; docs/performance.md has the figures.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/script.h"
#include "app/solver/course_solver.h"
#include "app/solver/hole_search.h"
#include "app/solver/lost_hole.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "play/play_loop.h"
#include "state/game.h"
#include "state/game_snapshot.h"
#include "widgets/time_strings.h"

namespace quib {
namespace {

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The random search plays on machines that never wait and open no file.
class RacePlatform final : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc&) override { throw std::logic_error("a random line waited for a key"); }
  void tone(const Tone&) override {}
};

struct Racer {
  RacePlatform platform;
  Pc pc{platform, PcSettings{0, "/nonexistent/quibroll-race"}};
  Game game{pc};
};

int holeClockSeconds(const GameState& s) {
  std::string elapsed;
  ELAPSED(s.holeStartTime, s.lastClockReading, elapsed);
  if (elapsed.size() < 8) return 0;
  return std::stoi(elapsed.substr(3, 2)) * 60 + std::stoi(elapsed.substr(6, 2));
}

struct RandomResult {
  int bestSeconds = -1;  // -1: not won
  long restarts = 0;
};

// Restart after restart from the hole's first frame: each line picks how
// often it may press (every 2 to 64 frames) and how likely a press is,
// then presses one of the four turning keys at random; a line that can no
// longer beat the best win is cut short.
RandomResult randomSearch(const GameSnapshot& start, int jobs, double cpuSeconds, std::uint64_t seed) {
  std::atomic<int> best{-1};
  std::atomic<long> restarts{0};
  const double until = processSeconds() + cpuSeconds;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) {
    threads.emplace_back([&, j] {
      Racer racer;
      std::mt19937_64 random(seed * 1000 + static_cast<std::uint64_t>(j));
      const int spacings[] = {2, 4, 8, 16, 32, 64};
      while (processSeconds() < until) {
        restoreSnapshot(racer.game, start);
        const int spacing = spacings[random() % 6];
        const double pressChance = std::uniform_real_distribution<double>(0.1, 1.0)(random);
        Flow flow = playFrame(racer.game, FrameStart::FrameCounter);
        for (int frame = 1; flow == Flow::Play; ++frame) {
          if (frame % spacing == 0 && std::uniform_real_distribution<double>(0, 1)(random) < pressChance) {
            KeyPress press = *keyFromName(std::string(1, "EDSF"[random() % 4]));
            press.stamp = racer.pc.now();
            racer.pc.keyBuffer().push(press);
          }
          flow = playFrame(racer.game);
          const int known = best.load();
          if (known >= 0 && holeClockSeconds(racer.game.state) >= known) break;
        }
        ++restarts;
        if (flow != Flow::HoleEnd || racer.game.state.forfeitFlag != 0) continue;
        const int seconds = holeClockSeconds(racer.game.state);
        int known = best.load();
        while ((known < 0 || seconds < known) && !best.compare_exchange_weak(known, seconds)) {
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return RandomResult{best.load(), restarts.load()};
}

std::string shown(int seconds) {
  if (seconds < 0) return "lost";
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

// Every way a hole of each maze can begin, as far as the steering goes: the
// ball's four directions, carried over from the hole before, and the four
// start keys, on the first hole of a course from a clock drawn at random.
// Each is shown lost with the reason, or searched with a beam of `widest`.
int everyStart(int widest, int jobs, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::map<int, GameSnapshot> firstOfMaze;
  while (firstOfMaze.size() < 12) {
    CourseRequest request;
    request.startOfDay = static_cast<Nanos>(random() % (24 * 3600 * 100)) * 10 * kMillisecond;
    GameSnapshot start = firstHoleStart(request);
    firstOfMaze.emplace(start.state.mazeNumber, std::move(start));
  }
  int lost = 0;
  for (auto& [maze, start] : firstOfMaze) {
    for (const int dx : {-1, 1}) {
      for (const int dy : {-1, 1}) {
        for (const char key : std::string_view("EDSF")) {
          GameSnapshot begins = start;
          begins.state.ballDx = static_cast<std::int16_t>(dx);
          begins.state.ballDy = static_cast<std::int16_t>(dy);
          begins.state.startKey = begins.state.key = std::string(1, key);
          std::printf("maze %2d  ball %+d,%+d  start %c  ", maze, dx, dy, key);
          if (const std::optional<std::string> why = whyNoLineWins(begins)) {
            ++lost;
            std::printf("no line wins: %s\n", why->c_str());
            continue;
          }
          SearchLimits limits;
          limits.seconds = 3600;
          limits.widestBeam = widest;
          limits.jobs = jobs;
          const HolePlan plan = searchHole(begins, limits);
          if (!plan.won) ++lost;
          std::printf("%s\n", plan.won ? shown(plan.clockSeconds).c_str() : "not won by the search");
          std::fflush(stdout);
        }
      }
    }
  }
  std::printf("%d of 192 beginnings lost\n", lost);
  return 0;
}

int run(int argc, char** argv) {
  int perMaze = 2;
  double seconds = 5;
  int jobs = 4;
  std::uint64_t seed = 1;
  int onlyMaze = 0;
  std::optional<Nanos> onlyClock;  // in hundredths of a second
  std::optional<char> startKey;
  int everyStartBeam = 0;
  double randomShare = 1;
  SearchLimits limits;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* const value = argv[i + 1];
    if (name == "--per-maze") {
      perMaze = std::atoi(value);
    } else if (name == "--maze") {
      onlyMaze = std::atoi(value);
    } else if (name == "--seconds") {
      seconds = std::atof(value);
    } else if (name == "--jobs") {
      jobs = std::atoi(value);
    } else if (name == "--random-share") {
      randomShare = std::atof(value);
    } else if (name == "--key-time-passes") {
      limits.keyTimePasses = std::atoi(value);
    } else if (name == "--clock") {
      const std::optional<Nanos> clock = parseTimeOfDay(value);
      if (!clock) {
        std::fprintf(stderr, "quibroll_solver_race: --clock takes HH:MM:SS.hh, not %s\n", value);
        return 2;
      }
      onlyClock = *clock / (10 * kMillisecond);
    } else if (name == "--start-key") {
      startKey = value[0];
    } else if (name == "--every-start") {
      everyStartBeam = std::atoi(value);
    } else if (name == "--seed") {
      seed = std::strtoull(value, nullptr, 10);
    } else {
      std::fprintf(stderr, "quibroll_solver_race: no option %s\n", argv[i]);
      return 2;
    }
  }
  if (everyStartBeam > 0) return everyStart(everyStartBeam, jobs, seed);
  std::mt19937_64 random(seed);
  std::map<int, int> clocksOfMaze;
  int wins = 0, ties = 0, losses = 0;
  std::printf("clock        maze key  solver (cpu s)   random (cpu s, restarts)\n");
  const auto moreWanted = [&] {
    if (onlyClock) return clocksOfMaze.empty();
    if (onlyMaze != 0) return clocksOfMaze[onlyMaze] < perMaze;
    return clocksOfMaze.size() < 12 ||
           std::any_of(clocksOfMaze.begin(), clocksOfMaze.end(), [&](auto& m) { return m.second < perMaze; });
  };
  while (moreWanted()) {
    const Nanos hundredths = onlyClock.value_or(static_cast<Nanos>(random() % (24 * 3600 * 100)));
    CourseRequest request;
    request.startOfDay = hundredths * 10 * kMillisecond;
    request.firstStartKey = startKey;
    const GameSnapshot start = firstHoleStart(request);
    const int maze = start.state.mazeNumber;
    if ((onlyMaze != 0 && maze != onlyMaze) || clocksOfMaze[maze] >= perMaze) continue;
    ++clocksOfMaze[maze];

    limits.seconds = seconds;
    limits.jobs = jobs;
    const double before = processSeconds();
    const HolePlan plan = searchHole(start, limits);
    const double solverCpu = processSeconds() - before;
    const int solver = plan.won ? plan.clockSeconds : -1;
    const RandomResult other = randomSearch(start, jobs, solverCpu * randomShare, seed + hundredths);

    const long h = hundredths;
    std::printf("%02ld:%02ld:%02ld.%02ld  %4d  %s   %5s (%5.1f)    %5s (%5.1f, %ld)%s\n", h / 360000, h / 6000 % 60,
                h / 100 % 60, h % 100, maze, start.state.startKey.c_str(), shown(solver).c_str(), solverCpu,
                shown(other.bestSeconds).c_str(), solverCpu * randomShare, other.restarts,
                (other.bestSeconds >= 0 && (solver < 0 || other.bestSeconds < solver)) ? "  <- random faster" : "");
    std::fflush(stdout);
    if (other.bestSeconds >= 0 && (solver < 0 || other.bestSeconds < solver)) {
      ++losses;
    } else if (solver == other.bestSeconds) {
      ++ties;
    } else {
      ++wins;
    }
  }
  std::printf("solver faster on %d clocks, as fast on %d, slower on %d\n", wins, ties, losses);
  return losses == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quib

int main(int argc, char** argv) {
  try {
    return quib::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quibroll_solver_race: %s\n", e.what());
    return 1;
  }
}
