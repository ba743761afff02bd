// The monkey soak: many courses of the whole game, headless, with random keys
// of every kind, the watch's checks made after every host call and every
// course. Several workers run side by side, each in a data directory of its
// own that lives from run to run, as a player's directory does.
//
//   quibroll_soak [--hours H] [--seconds S] [--jobs J] [--seed N]
//
// Runs until the workers have played H emulated hours between them (100 by
// default) or S seconds of real time have passed (no limit by default: a run
// under way is ended there too, as its emulated-time limit ends it), then
// prints its figures. Without --jobs, one worker for each processor this
// process may use (its affinity, as nproc says). Exit status 0 when every check held, 1 when one failed
// (the worker's seed and data directory are printed to go back to it), 2 for
// a bad command line.
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/errors.h"
#include "support/watch/monkey.h"
#include "support/watch/watched_game.h"

namespace {

using namespace quib;
using namespace quib::watch;
using Clock = std::chrono::steady_clock;

struct Options {
  double hours = 100;
  double seconds = 0;  // 0: no limit
  int jobs = 0;        // 0: one per processor this process may use
  std::uint64_t seed = 1;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    char* end = nullptr;
    if (name == "--hours") {
      options.hours = std::strtod(value, &end);
    } else if (name == "--seconds") {
      options.seconds = std::strtod(value, &end);
    } else if (name == "--jobs") {
      options.jobs = static_cast<int>(std::strtol(value, &end, 10));
    } else if (name == "--seed") {
      options.seed = std::strtoull(value, &end, 10);
    } else {
      return false;
    }
    if (end == value || *end != '\0') return false;
  }
  return options.hours > 0 && options.seconds >= 0 && options.jobs >= 0;
}

std::filesystem::path scratchRoot() {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code error;
  return std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
}

// The processors this process may use: a machine's other processors, kept
// from it by its affinity, would only make the workers share these.
int usableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return std::max(1, CPU_COUNT(&usable));
}

// The monkey, until the real time is up: the run under way then ends as at
// its emulated-time limit.
class UntilTheDeadline final : public Player {
 public:
  UntilTheDeadline(Monkey& monkey, Clock::time_point deadline) : monkey_(monkey), deadline_(deadline) {}
  void meanwhile(const Moment& now) override {
    endAtTheDeadline();
    monkey_.meanwhile(now);
  }
  void answer(const Moment& now) override {
    endAtTheDeadline();
    monkey_.answer(now);
  }
  void entering(Flow flow) override { monkey_.entering(flow); }

 private:
  void endAtTheDeadline() const {
    if (Clock::now() >= deadline_) throw RunEnded{0, ""};
  }
  Monkey& monkey_;
  Clock::time_point deadline_;
};

// One worker: runs after runs of the game in its own directory until its
// share of the emulated hours is played or the real time is up.
int work(const std::filesystem::path& directory, std::uint64_t seed, Nanos share, Clock::time_point deadline,
         int reportTo) {
  std::filesystem::create_directories(directory);
  Monkey monkey(seed);
  UntilTheDeadline player(monkey, deadline);
  std::mt19937_64 days(seed ^ 0x9e3779b97f4a7c15ULL);
  Figures total;
  int status = 0;
  try {
    while (total.emulated < share && Clock::now() < deadline) {
      // Runs start at any time of day, some of them shortly before midnight.
      const Nanos startOfDay = std::uniform_int_distribution<Nanos>(0, kDay - 1)(days);
      const Nanos limit = std::min<Nanos>(share - total.emulated, 6 * 3600 * kSecond);
      total += watchedRun(directory, player, startOfDay, limit);
    }
  } catch (const Broken& broken) {
    std::fprintf(stderr, "soak worker with seed %" PRIu64 " in %s, after %" PRId64 " runs: %s\n", seed,
                 directory.c_str(), total.runs, broken.what());
    status = 1;
  } catch (const FatalError& error) {
    std::fprintf(stderr, "soak worker with seed %" PRIu64 " in %s, after %" PRId64 " runs: the game ended: %s\n", seed,
                 directory.c_str(), total.runs, error.what());
    status = 1;
  }
  const std::string line = std::to_string(total.runs) + " " + std::to_string(total.courses) + " " +
                           std::to_string(total.unforfeited) + " " + std::to_string(total.frames) + " " +
                           std::to_string(total.keys) + " " + std::to_string(total.emulated) + "\n";
  if (::write(reportTo, line.data(), line.size()) != static_cast<ssize_t>(line.size())) status = 1;
  if (status == 0) std::filesystem::remove_all(directory);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: quibroll_soak [--hours H] [--seconds S] [--jobs J] [--seed N]\n");
    return 2;
  }
  const int jobs = options.jobs > 0 ? options.jobs : usableProcessors();
  const auto started = Clock::now();
  const auto deadline =
      options.seconds > 0
          ? started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds))
          : Clock::time_point::max();
  const auto share = static_cast<Nanos>(options.hours * 3600 / jobs * kSecond);
  const std::filesystem::path root = scratchRoot() / ("quibroll-soak-" + std::to_string(::getpid()));

  std::vector<pid_t> workers;
  std::vector<int> reports;
  for (int j = 0; j < jobs; ++j) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return 1;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A worker ends with the soak, however the soak ends.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
      ::close(pipeEnds[0]);
      const int status = work(root / ("worker-" + std::to_string(j)), options.seed + static_cast<std::uint64_t>(j),
                              share, deadline, pipeEnds[1]);
      std::fflush(nullptr);
      ::_exit(status);
    }
    ::close(pipeEnds[1]);
    workers.push_back(pid);
    reports.push_back(pipeEnds[0]);
  }

  Figures total;
  bool held = true;
  for (int j = 0; j < jobs; ++j) {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(reports[static_cast<std::size_t>(j)], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reports[static_cast<std::size_t>(j)]);
    int status = 0;
    ::waitpid(workers[static_cast<std::size_t>(j)], &status, 0);
    Figures figures;
    const int read =
        std::sscanf(text.c_str(), "%" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64, &figures.runs,
                    &figures.courses, &figures.unforfeited, &figures.frames, &figures.keys, &figures.emulated);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || read != 6) {
      held = false;
      if (!WIFEXITED(status)) std::fprintf(stderr, "soak worker %d was ended by signal %d\n", j, WTERMSIG(status));
    }
    if (read == 6) total += figures;
  }
  std::error_code ignored;
  if (held) std::filesystem::remove_all(root, ignored);

  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const double hours = static_cast<double>(total.emulated) / kSecond / 3600;
  std::printf("soak: %s: %" PRId64 " courses (%" PRId64 " without a forfeit, through the best scores) in %" PRId64
              " runs, %.1f emulated hours, %" PRId64 " frames, %" PRId64
              " keys, %d workers, %.1f s of real time (%.0f times real time)\n",
              held ? "every check held" : "A CHECK FAILED", total.courses, total.unforfeited, total.runs, hours,
              total.frames, total.keys, jobs, seconds, hours * 3600 / seconds);
  return held ? 0 : 1;
}
