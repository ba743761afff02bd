// The search for one hole's steering: a beam of lines of play, branched every
// few frames on the keys that turn the pusher, kept by how near their ball is
// to the hole along its free paths.
#include "app/solver/hole_search.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "app/solver/distance_field.h"
#include "app/solver/work_crew.h"
#include "app/stop_signals.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/platform.h"
#include "play/play_loop.h"

namespace quib {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTurnKeys[] = "EDSF";  // the pusher's directions 1 to 4
constexpr double kMoreTimeUnwon = 6;

// The play loop of a searched line never waits for a key: it is steered by
// keys put into the buffer before its frames, and opens no dialog.
class SearchPlatform final : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc&) override { throw std::logic_error("a searched hole waited for a key"); }
  void tone(const Tone&) override {}
};

// A folder that cannot exist: the play loop steered by the turning keys never
// opens a file, and if it ever did, the search would fail loudly instead of
// touching the player's files.
const char* const kNoFolder = "/nonexistent/quibroll-search";

// One member of the crew: a machine of its own on which lines are played.
struct Searcher {
  SearchPlatform platform;
  Pc pc{platform, PcSettings{0, kNoFolder}};
  Game game{pc};
};

void pressKey(Pc& pc, char key) {
  KeyPress press = *keyFromName(std::string(1, key));
  press.stamp = pc.now();
  pc.keyBuffer().push(press);
}

// The mazes whose walls change while they are played.
bool animated(std::int16_t maze) { return maze == 4 || maze == 5 || maze == 7 || maze == 8 || maze == 12; }

// The lines above the status row, as two runs of bytes of the adapter's
// memory (the even lines and the odd lines); the ball and the pusher stay
// above line 176.
constexpr int kFieldLines = 176;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

std::uint64_t layoutHash(const PlayScreen& screen) {
  std::uint64_t h = 0;
  const auto& bytes = screen.memory();
  for (int bank = 0; bank < 2; ++bank) {
    const int from = bank * PlayScreen::kBankOffset;
    const int to = from + kFieldLines / 2 * PlayScreen::kBytesPerLine;
    for (int at = from; at < to; at += 8) {
      std::uint64_t word = 0;
      for (int i = 0; i < 8; ++i) word = word << 8 | bytes[static_cast<std::size_t>(at + i)];
      h = mix(h, word);
    }
  }
  return h;
}

// The fields of the screens a hole shows, one for each arrangement of its walls.
class FieldCache {
 public:
  // The field for what `game` shows. Blanks the ball and the pusher on its
  // screen: the line is not played on from this machine.
  std::shared_ptr<const DistanceField> fieldFor(Game& game) {
    const GameState& s = game.state;
    game.pc.PUTSPRITE(s.ball.x, s.ball.y, s.blankImage);
    game.pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.blankImage);
    const std::uint64_t key = mix(layoutHash(game.pc.playMemory()),
                                  static_cast<std::uint64_t>(s.hole.x) << 16 | static_cast<std::uint16_t>(s.hole.y));
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = fields_.find(key); found != fields_.end()) return found->second;
    }
    auto field = std::make_shared<const DistanceField>(game.pc.playMemory(), s.hole, s.ball);
    const std::lock_guard lock(mutex_);
    return fields_.emplace(key, std::move(field)).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<const DistanceField>> fields_;
};

// A key press of a kept line, linked to the press before it.
struct PathStep {
  int before = -1;
  PlayKey key;
};

struct Line {
  int path = -1;  // the line's last key press, -1 before the first
};

// What one branch of a line came to after the frames of one choice.
struct Branch {
  int parent = 0;
  char key = 0;  // 0: no key
  bool alive = false;
  bool won = false;
  int frames = 0;  // frames of the hole played, when won
  Nanos now = 0;
  std::int64_t score = 0;
  std::uint64_t identity = 0;
  std::uint64_t ball = 0;  // the ball's place and direction
};

class BeamSearch {
 public:
  BeamSearch(const GameSnapshot& start, const SearchLimits& limits, const SearchReport& report)
      : limits_(limits),
        report_(report),
        crew_(std::max(1, limits.jobs)),
        searchers_(static_cast<std::size_t>(crew_.size())) {
    // The first frame takes the start key; every line shares it.
    Game& game = searchers_[0].game;
    restoreSnapshot(game, start);
    startTime_ = game.pc.now();
    firstFlow_ = playFrame(game, FrameStart::FrameCounter);
    takeSnapshot(game, root_);
    if (!animated(root_.state.mazeNumber)) {
      restoreSnapshot(game, root_);
      staticField_ = cache_.fieldFor(game);
    }
  }

  HolePlan run() {
    const auto began = Clock::now();
    const auto after = [&](double seconds) {
      return began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    // A hole not yet won is given more time: an expired hole costs eight minutes.
    deadline_ = after(limits_.seconds);
    lastChance_ = after(limits_.seconds * kMoreTimeUnwon);
    if (firstFlow_ == Flow::HoleEnd && root_.state.forfeitFlag == 0) {
      best_ = HolePlan{true, 1, root_.pc.now - startTime_, {}};
      return best_;
    }
    if (firstFlow_ != Flow::Play) return best_;
    unsteered();
    for (int width = 16; width <= limits_.widestBeam && !timeIsUp(); width *= 2) {
      for (const BeamKind& kind : limits_.beams) {
        if (timeIsUp()) break;
        beam(width, std::max(1, kind.choiceSpacing), kind.pushersOfABall);
      }
      if (report_) {
        report_(SearchProgress{width, std::chrono::duration<double>(Clock::now() - began).count(), &best_});
      }
    }
    return best_;
  }

 private:
  // The line without a key: some holes are won by the ball alone, which the
  // beam may not keep.
  void unsteered() {
    Game& game = searchers_[0].game;
    restoreSnapshot(game, root_);
    Flow flow = Flow::Play;
    int frames = 1;
    while (flow == Flow::Play) {
      flow = playFrame(game);
      ++frames;
    }
    if (flow == Flow::HoleEnd && game.state.forfeitFlag == 0) {
      best_ = HolePlan{true, frames, game.pc.now() - startTime_, {}};
    }
  }

  bool timeIsUp() const { return Clock::now() >= (best_.won ? deadline_ : lastChance_); }

  // The frames of one choice played from a snapshot on a searcher's machine.
  // Returns the flow state after the last frame played and how many were.
  static std::pair<Flow, int> playChoice(Game& game, const GameSnapshot& from, char key, int frames) {
    restoreSnapshot(game, from);
    if (key != 0) pressKey(game.pc, key);
    for (int i = 0; i < frames; ++i) {
      const Flow flow = playFrame(game);
      if (flow != Flow::Play) return {flow, i + 1};
    }
    return {Flow::Play, frames};
  }

  std::int64_t scoreOf(Game& game) {
    const GameState& s = game.state;
    const Point ball = s.ball;
    const Point pusher = s.pusher;
    const std::shared_ptr<const DistanceField> field = staticField_ ? staticField_ : cache_.fieldFor(game);
    const int near = std::max(std::abs(pusher.x - ball.x), std::abs(pusher.y - ball.y));
    // A pixel of the ball's way weighs as much as 16 of the pusher's distance
    // from it: the pusher is kept close enough to steer.
    return std::int64_t{field->at(ball)} * 16 + near;
  }

  static std::uint64_t identityOf(const GameState& s) {
    std::uint64_t h = mix(0, static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.ball.x)) << 48 |
                                 static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.ball.y)) << 32 |
                                 static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.pusher.x)) << 16 |
                                 static_cast<std::uint16_t>(s.pusher.y));
    h = mix(h, static_cast<std::uint64_t>((s.ballDx + 1) | (s.ballDy + 1) << 2 | s.pusherDirection << 4 |
                                          s.gateFlag << 8 | s.maze4Counter << 12 | s.maze7Counter << 20));
    return h;
  }

  static std::uint64_t ballOf(const GameState& s) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.ball.x)) << 32 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.ball.y)) << 16 |
           static_cast<std::uint64_t>((s.ballDx + 1) | (s.ballDy + 1) << 2);
  }

  std::vector<PlayKey> keysOf(int path) const {
    std::vector<PlayKey> keys;
    for (int at = path; at >= 0; at = steps_[static_cast<std::size_t>(at)].before) {
      keys.push_back(steps_[static_cast<std::size_t>(at)].key);
    }
    std::reverse(keys.begin(), keys.end());
    return keys;
  }

  void beam(int width, int k, int pushersOfABall) {
    std::vector<GameSnapshot> kept(static_cast<std::size_t>(width)), next(static_cast<std::size_t>(width));
    kept[0] = root_;
    std::vector<Line> lines{Line{}};
    std::vector<Branch> branches;
    steps_.clear();
    // The frames played before a choice: the first frame, then k a choice.
    for (int played = 1; !lines.empty(); played += k) {
      endRunIfStopped();
      if (timeIsUp()) return;
      if (best_.won && played >= best_.frames) return;
      branches.assign(lines.size() * 4, Branch{});
      crew_.run(branches.size(), [&](int member, std::size_t item) {
        Branch& b = branches[item];
        b.parent = static_cast<int>(item / 4);
        const GameSnapshot& from = kept[static_cast<std::size_t>(b.parent)];
        const int choice = static_cast<int>(item % 4);
        if (choice > 0) {
          // The three keys that turn the pusher; the key of its own direction changes nothing.
          const int direction = from.state.pusherDirection;
          int turn = choice;
          if (direction >= 1 && direction <= 4 && turn >= direction) ++turn;
          if (turn > 4) return;
          b.key = kTurnKeys[turn - 1];
        }
        Game& game = searchers_[static_cast<std::size_t>(member)].game;
        const auto [flow, frames] = playChoice(game, from, b.key, k);
        b.now = game.pc.now();
        if (flow == Flow::HoleEnd && game.state.forfeitFlag == 0) {
          b.won = true;
          b.frames = played + frames;
          return;
        }
        if (flow != Flow::Play) return;
        b.alive = true;
        b.identity = identityOf(game.state);
        b.ball = ballOf(game.state);
        b.score = scoreOf(game);
      });

      for (const Branch& b : branches) {
        if (!b.won) continue;
        const Nanos length = b.now - startTime_;
        if (best_.won && length >= best_.length) continue;
        best_.won = true;
        best_.frames = b.frames;
        best_.length = length;
        best_.keys = keysOf(lines[static_cast<std::size_t>(b.parent)].path);
        if (b.key != 0) best_.keys.push_back(PlayKey{played, b.key});
      }
      if (best_.won && played + k >= best_.frames) return;

      // The nearest lines, each state of ball, pusher and animations once.
      std::vector<int> order;
      for (std::size_t i = 0; i < branches.size(); ++i) {
        if (branches[i].alive) order.push_back(static_cast<int>(i));
      }
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Branch& x = branches[static_cast<std::size_t>(a)];
        const Branch& y = branches[static_cast<std::size_t>(b)];
        if (x.score != y.score) return x.score < y.score;
        return x.now < y.now;
      });
      std::unordered_set<std::uint64_t> seen;
      std::vector<int> chosen;
      // Each state of the ball has at most a few pushers behind it, so that
      // the beam keeps balls on different ways.
      std::unordered_map<std::uint64_t, int> pushersOfBall;
      for (int i : order) {
        if (static_cast<int>(chosen.size()) >= width) break;
        const Branch& b = branches[static_cast<std::size_t>(i)];
        int& pushers = pushersOfBall[b.ball];
        if ((pushersOfABall > 0 && pushers >= pushersOfABall) || !seen.insert(b.identity).second) continue;
        ++pushers;
        chosen.push_back(i);
      }

      std::vector<Line> nextLines(chosen.size());
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Branch& b = branches[static_cast<std::size_t>(chosen[i])];
        nextLines[i].path = lines[static_cast<std::size_t>(b.parent)].path;
        if (b.key != 0) {
          steps_.push_back(PathStep{nextLines[i].path, PlayKey{played, b.key}});
          nextLines[i].path = static_cast<int>(steps_.size()) - 1;
        }
      }
      crew_.run(chosen.size(), [&](int member, std::size_t i) {
        const Branch& b = branches[static_cast<std::size_t>(chosen[i])];
        Game& game = searchers_[static_cast<std::size_t>(member)].game;
        playChoice(game, kept[static_cast<std::size_t>(b.parent)], b.key, k);
        takeSnapshot(game, next[i]);
      });
      std::swap(kept, next);
      lines = std::move(nextLines);
    }
  }

  SearchLimits limits_;
  SearchReport report_;
  WorkCrew crew_;
  std::vector<Searcher> searchers_;
  FieldCache cache_;
  std::shared_ptr<const DistanceField> staticField_;
  GameSnapshot root_;
  Flow firstFlow_ = Flow::Play;
  Nanos startTime_ = 0;
  Clock::time_point deadline_, lastChance_;
  std::vector<PathStep> steps_;
  HolePlan best_;
};

}  // namespace

HolePlan searchHole(const GameSnapshot& start, const SearchLimits& limits, const SearchReport& report) {
  BeamSearch search(start, limits, report);
  return search.run();
}

Flow playPlan(Game& game, const HolePlan& plan, const std::function<void(char)>& press) {
  Flow flow = playFrame(game, FrameStart::FrameCounter);
  std::size_t next = 0;
  for (int frame = 1; flow == Flow::Play; ++frame) {
    while (next < plan.keys.size() && plan.keys[next].frame == frame) press(plan.keys[next++].key);
    flow = playFrame(game);
  }
  return flow;
}

}  // namespace quib
