#include "platform/web/page_race.h"

#include <emscripten.h>

#include <string>

#include "app/script_player.h"
#include "host/errors.h"
#include "host/pc.h"

// The page's side of the race lives in web/race.js as QuibRollRace.

// clang-format off
EM_JS(void, quibroll_race_sprites, (const char* ball, const char* pusher), {
  QuibRollRace.sprites(UTF8ToString(ball), UTF8ToString(pusher));
});
EM_JS(void, quibroll_race_hole, (int hole, int maze), { QuibRollRace.hole(hole, maze); });
EM_JS(void, quibroll_race_frame, (double frame, int ballX, int ballY, int pusherX, int pusherY), {
  QuibRollRace.frame(frame, ballX, ballY, pusherX, pusherY);
});
EM_JS(void, quibroll_race_key, (int ghost, double at, const char* name), {
  QuibRollRace.key(ghost !== 0, at, UTF8ToString(name));
});
EM_JS(void, quibroll_race_hole_end, (int length, int hole, int maze, const char* time, int end, const char* ghostTime,
                                     int ghostEnd), {
  QuibRollRace.holeEnd(length, hole, maze, UTF8ToString(time), end, ghostEnd < 0 ? null : UTF8ToString(ghostTime),
                       ghostEnd);
});
// clang-format on

namespace quib {

namespace {

// A run that goes on this long after the last key, in a hole that began
// before it, ends there: the hole clock stops every hole at eight minutes.
constexpr Nanos kLongestHole = 9 * 60 * kSecond;
// Where no ghost stands.
constexpr int kNowhere = -1000;

// The sprite's shape, a row after another: "1" where it has a pixel.
std::string shape(const Sprite& sprite) {
  std::string bits;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) bits += sprite.pixel(column, row) != 0 ? '1' : '0';
  }
  return bits;
}

// How a hole ended, for the page: 0 the ball in, 1 the clock ran out, 2 forfeited.
int endOf(const HoleResult& hole) { return hole.forfeit ? 2 : hole.expired ? 1 : 0; }

}  // namespace

PageGhostTracer::PageGhostTracer(const Script& script) : lastKey_(ScriptPlayer(script, nullptr).lastCommandTime()) {}

void PageGhostTracer::stateBegun(const Pc& pc) const {
  // Out of play with no key left, once its last hole has ended, the ghost has nothing more to show.
  if (!trace_.holes.empty() && trace_.holes.back().result.hole != 0 && pc.now() > lastKey_) throw RunEnded{0, ""};
}

GhostTrace PageGhostTracer::take() {
  // A hole the game left before its end (a new game chosen in its menu) is no hole to race.
  if (!trace_.holes.empty() && trace_.holes.back().result.hole == 0) trace_.holes.pop_back();
  return std::move(trace_);
}

void PageGhostTracer::frameBegun(const Pc& pc, std::int64_t frame) {
  if (frame == 0) {
    if (!trace_.holes.empty() && trace_.holes.back().result.hole == 0) trace_.holes.pop_back();
    // A hole that begins after the last key is the game's alone.
    if (pc.now() > lastKey_) throw RunEnded{0, ""};
    GhostHole hole;
    hole.result.maze = maze();
    trace_.holes.push_back(std::move(hole));
    trace_.ball = state().ballImage;
    trace_.pusher = state().pusherImage;
  }
  GhostHole& hole = trace_.holes.back();
  hole.frames.push_back(HolePose{state().ball, state().pusher});
  if (!state().key.empty()) hole.keys.push_back(ShownKey{intoHole(pc), state().key});
  if (pc.now() > lastKey_ + kLongestHole) throw RunEnded{0, ""};
}

void PageGhostTracer::holeEnded(const CourseRecord& course) {
  if (!trace_.holes.empty() && trace_.holes.back().result.hole == 0) trace_.holes.back().result = course.holes.back();
}

PageRace::PageRace(std::optional<GhostTrace> ghost) : ghost_(std::move(ghost)) {
  if (ghost_) quibroll_race_sprites(shape(ghost_->ball).c_str(), shape(ghost_->pusher).c_str());
}

void PageRace::frameBegun(const Pc& pc, std::int64_t frame) {
  const Nanos into = intoHole(pc);
  if (frame == 0) {
    quibroll_race_hole(state().holeNumber, maze());
    ghostHole_ = ghost_ ? ghost_->holeOf(maze()) : nullptr;
    ghostKeys_ = 0;
  }
  if (!state().key.empty()) quibroll_race_key(0, static_cast<double>(into), state().key.c_str());
  if (ghostHole_ == nullptr) return;
  for (; ghostKeys_ < ghostHole_->keys.size() && ghostHole_->keys[ghostKeys_].at <= into; ++ghostKeys_) {
    const ShownKey& key = ghostHole_->keys[ghostKeys_];
    quibroll_race_key(1, static_cast<double>(key.at), key.name.c_str());
  }
  // The ghost stands only while its own hole lasts.
  const bool there = frame < static_cast<std::int64_t>(ghostHole_->frames.size());
  const HolePose pose = there ? ghostHole_->frames[static_cast<std::size_t>(frame)]
                              : HolePose{{kNowhere, kNowhere}, {kNowhere, kNowhere}};
  quibroll_race_frame(static_cast<double>(frame), pose.ball.x, pose.ball.y, pose.pusher.x, pose.pusher.y);
}

void PageRace::holeEnded(const CourseRecord& course) {
  const HoleResult& mine = course.holes.back();
  const GhostHole* ghost = ghost_ ? ghost_->holeOf(mine.maze) : nullptr;
  ghostHole_ = nullptr;
  quibroll_race_hole_end(course.length, mine.hole, mine.maze, mine.time.c_str(), endOf(mine),
                         ghost ? ghost->result.time.c_str() : "", ghost ? endOf(ghost->result) : -1);
}

}  // namespace quib
