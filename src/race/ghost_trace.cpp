#include "race/ghost_trace.h"

#include <vector>

#include "app/data_file_images.h"
#include "app/scratch_file_calls.h"
#include "app/scratch_folder.h"
#include "app/script_player.h"
#include "app/stop_signals.h"
#include "app/verification.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"

namespace quib {

namespace {

// A run that goes on this long after the last key, in a hole that began
// before it, ends there: the hole clock stops every hole at eight minutes.
constexpr Nanos kLongestHole = 9 * 60 * kSecond;
constexpr std::int64_t kStillCalls = 1'000'000;

// The ghost's game, headless on emulated time and fed by its keys alone; at
// each call the ghost's poses and keys are read off the game.
class GhostPlatform final : public Platform {
 public:
  GhostPlatform(Script script, GhostTrace& trace) : player_(std::move(script), nullptr), trace_(trace) {}

  void watch(const CourseWatch& course) { course_ = &course; }

  void sync(Pc& pc) override {
    look(pc);
    player_.runDue(pc);
    if (pc.callsWithoutTime() >= kStillCalls) throw RunEnded{0, ""};
  }
  void waitForKey(Pc& pc) override {
    for (;;) {
      look(pc);
      player_.runDue(pc, true);
      if (!pc.keyBuffer().empty()) return;
      const std::optional<Nanos> next = player_.nextCommandTime();
      if (!next) throw RunEnded{0, ""};
      pc.advanceTo(*next);
    }
  }
  void tone(const Tone&) override {}

  // A hole the game left before its end (a new game chosen in its menu) is no hole to race.
  void dropUnended() {
    if (!trace_.holes.empty() && trace_.holes.back().result.hole == 0) trace_.holes.pop_back();
  }

  void holeEnded(const CourseRecord& course) {
    if (!trace_.holes.empty() && trace_.holes.back().result.hole == 0) trace_.holes.back().result = course.holes.back();
  }

 private:
  void look(const Pc& pc) {
    endRunIfStopped();
    const bool newFrame = follower_.look(*course_, pc);
    if (!follower_.inHole()) {
      // Out of play with no key left, the ghost has nothing more to show.
      if (player_.usedUp() && !trace_.holes.empty()) throw RunEnded{0, ""};
      return;
    }
    if (!newFrame) return;
    if (follower_.frame() == 0) {
      dropUnended();
      // A hole that begins after the last key is the game's alone.
      if (player_.usedUp() && pc.now() > player_.lastCommandTime()) throw RunEnded{0, ""};
      GhostHole hole;
      hole.result.maze = follower_.maze();
      trace_.holes.push_back(std::move(hole));
      trace_.ball = course_->gameState().ballImage;
      trace_.pusher = course_->gameState().pusherImage;
    }
    GhostHole& hole = trace_.holes.back();
    const GameState& s = course_->gameState();
    hole.frames.push_back(HolePose{s.ball, s.pusher});
    if (!s.key.empty()) hole.keys.push_back(ShownKey{follower_.intoHole(pc), s.key});
    if (player_.usedUp() && pc.now() > player_.lastCommandTime() + kLongestHole) throw RunEnded{0, ""};
  }

  ScriptPlayer player_;
  GhostTrace& trace_;
  const CourseWatch* course_ = nullptr;
  HoleFollower follower_;
};

}  // namespace

const GhostHole* GhostTrace::holeOf(int maze) const {
  for (const GhostHole& hole : holes) {
    if (hole.result.maze == maze) return &hole;
  }
  return nullptr;
}

GhostTrace traceGhost(Script script) {
  GhostTrace trace;
  const Nanos startClock = script.clock.value_or(12 * 3600 * kSecond);
  const std::vector<DataFileImage> files = script.files;
  std::vector<std::string> refused;
  const ScratchFolder folder("quibroll-ghost");
  ScratchFileCalls scratchCalls;
  GhostPlatform platform(withoutWrites(std::move(script), refused), trace);
  Pc pc(platform, PcSettings{startClock, folder.path(), &scratchCalls});
  CourseWatch::Events events;
  events.holeEnded = [&platform](const CourseRecord& course) { platform.holeEnded(course); };
  CourseWatch watch(pc, std::move(events));
  platform.watch(watch);
  try {
    layDownDataFiles(folder.path(), files);
    watch.run();
  } catch (const RunEnded& end) {
    if (end.status != 0) throw;
  }
  platform.dropUnended();
  return trace;
}

void takeIn(GhostTrace& trace, const GhostTrace& more) {
  for (const GhostHole& hole : more.holes) {
    if (trace.holeOf(hole.result.maze) != nullptr) continue;
    if (trace.holes.empty()) {
      trace.ball = more.ball;
      trace.pusher = more.pusher;
    }
    trace.holes.push_back(hole);
  }
}

}  // namespace quib
