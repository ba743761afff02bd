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
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/solver/distance_field.h"
#include "app/solver/pusher_paths.h"
#include "app/solver/search_machine.h"
#include "app/solver/work_crew.h"
#include "app/stop_signals.h"
#include "play/play_loop.h"

namespace quib {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTurnKeys = "EDSF";  // the pusher's directions 1 to 4
constexpr double kMoreTimeUnwon = 6;

// Those whose walls change with the frames and the clock, which all lines
// share: maze 4's ring every 400 frames (later while the ball or the pusher
// is in its way), maze 5's barrier every 224, maze 7's bars every 320 (later
// while the pusher stands at one), maze 12's box by lot against the clock
// every 16. Maze 8's gate follows the ball.
bool changesWithTheClock(std::int16_t maze) { return maze == 4 || maze == 5 || maze == 7 || maze == 12; }

// How many of the arrangements of the walls to come a line is measured on.
constexpr std::size_t kForeseenAhead = 8;

// The longest a hole is played: eight minutes of frames, and some to spare.
constexpr int kHoleFrames = 36000;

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

// The arrangement of the walls and the hole that `game` shows, once the ball
// and the pusher are blanked.
std::uint64_t layoutKey(const Game& game) {
  const GameState& s = game.state;
  return mix(layoutHash(game.pc.playMemory()),
             static_cast<std::uint64_t>(s.hole.x) << 16 | static_cast<std::uint16_t>(s.hole.y));
}

// What one arrangement of a hole's walls tells the search: how far the ball
// is from the hole, and the pusher from the ball.
struct Layout {
  Layout(const PlayScreen& screen, Point hole, Point ball)
      : ballWays(screen, hole, ball),
        tunnelWays(DistanceField::throughThinWalls(screen, hole, ball)),
        pusherWays(screen) {}
  DistanceField ballWays;
  DistanceField tunnelWays;  // the same through the thin walls
  PusherPaths pusherWays;
};

// The layouts of the screens a hole shows, one for each arrangement of its walls.
class FieldCache {
 public:
  // The layout for what `game` shows. Blanks the ball and the pusher on its
  // screen: the line is not played on from this machine.
  std::shared_ptr<const Layout> fieldFor(Game& game) {
    const GameState& s = game.state;
    game.pc.PUTSPRITE(s.ball.x, s.ball.y, s.blankImage);
    game.pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.blankImage);
    const std::uint64_t key = layoutKey(game);
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = fields_.find(key); found != fields_.end()) return found->second;
    }
    auto field = std::make_shared<const Layout>(game.pc.playMemory(), s.hole, s.ball);
    const std::lock_guard lock(mutex_);
    return fields_.emplace(key, std::move(field)).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<const Layout>> fields_;
};

// The hole clock's reading in whole seconds from the hole's start: what the
// game counts when the ball drops in, and never less than that later.
int clockSecondsOf(const GameState& s) {
  const auto seconds = [](const std::string& time) {
    if (time.size() < 8) return 0;
    const auto two = [&](std::size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
    return two(0) * 3600 + two(3) * 60 + two(6);
  };
  constexpr int kDay = 24 * 3600;
  return ((seconds(s.lastClockReading) - seconds(s.holeStartTime)) % kDay + kDay) % kDay;
}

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
  int clockSeconds = 0;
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
    // A hole not yet won is given more time: an expired hole costs eight
    // minutes. The last part of the time goes to the key times of the best line.
    deadline_ = after(limits_.seconds * (1 - limits_.keyTimesShare));
    lastChance_ = after(limits_.seconds * kMoreTimeUnwon);
    if (firstFlow_ == Flow::HoleEnd && root_.state.forfeitFlag == 0) {
      best_ = HolePlan{true, 1, root_.pc.now - startTime_, clockSecondsOf(root_.state), {}};
      return best_;
    }
    if (firstFlow_ != Flow::Play) return best_;
    best_ = replayed({});
    foresee();
    for (int width = 16; width <= limits_.widestBeam && !timeIsUp(); width *= 2) {
      const HolePlan before = best_;
      for (const BeamKind& kind : kinds_) {
        if (timeIsUp()) break;
        beam(width, kind, root_, 1, -1);
      }
      // A line a width found is refined at that width; a line refined
      // before is left to the wider beams.
      if (limits_.refinePoints > 0 && beats(best_, before)) refine(width);
      if (report_) {
        report_(SearchProgress{width, std::chrono::duration<double>(Clock::now() - began).count(), &best_});
      }
    }
    if (best_.won && limits_.keyTimePasses > 0) {
      const auto share = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(limits_.seconds * limits_.keyTimesShare));
      deadline_ = lastChance_ = std::max(after(limits_.seconds), Clock::now() + share);
      searchKeyTimes();
      if (report_) report_(SearchProgress{0, std::chrono::duration<double>(Clock::now() - began).count(), &best_});
    }
    return best_;
  }

  // Searches again along `line`, at every width up to the widest.
  HolePlan refineLine(const HolePlan& line) {
    if (firstFlow_ != Flow::Play) return run();
    deadline_ = lastChance_ = Clock::time_point::max();
    best_ = replayed(line.keys);
    if (!best_.won) return best_;
    foresee();
    for (int width = 16; width <= limits_.widestBeam; width *= 2) refine(width);
    return best_;
  }

 private:
  // A line played from the first frame with its keys, as the course will
  // play it. The line without a key comes first in every search: some holes
  // are won by the ball alone, which the beam may not keep.
  HolePlan replayed(const std::vector<PlayKey>& keys) {
    Game& game = searchers_[0].game;
    restoreSnapshot(game, root_);
    Flow flow = Flow::Play;
    int frames = 1;
    std::size_t next = 0;
    while (flow == Flow::Play) {
      while (next < keys.size() && keys[next].frame == frames) pressTurnKey(game.pc, keys[next++].key);
      flow = playFrame(game);
      ++frames;
    }
    if (flow != Flow::HoleEnd || game.state.forfeitFlag != 0) return HolePlan{};
    return HolePlan{true, frames, game.pc.now() - startTime_, clockSecondsOf(game.state), keys};
  }

  // The best line searched again from points evenly along it, the latest
  // first: from each, a beam of the kinds in turn plays on with its keys,
  // and only lines that can still beat the best are kept. A better line
  // found shares the frames before its point with the old one, so the
  // earlier points lie on it too.
  void refine(int width) {
    const int points = std::max(1, limits_.refinePoints);
    const int spacing = std::max(1, (best_.frames - 2 + points - 1) / points);
    std::size_t turn = 0;
    for (int point = (best_.frames - 2) / spacing * spacing + 1; point >= 1 && !timeIsUp(); point -= spacing) {
      endRunIfStopped();
      if (point >= best_.frames) continue;
      Game& game = searchers_[0].game;
      restoreSnapshot(game, root_);
      steps_.clear();
      int path = -1;
      std::size_t next = 0;
      for (int frame = 1; frame < point; ++frame) {
        while (next < best_.keys.size() && best_.keys[next].frame == frame) {
          pressTurnKey(game.pc, best_.keys[next].key);
          steps_.push_back(PathStep{path, best_.keys[next++]});
          path = static_cast<int>(steps_.size()) - 1;
        }
        if (playFrame(game) != Flow::Play) throw std::logic_error("the best line ended before its last frame");
      }
      takeSnapshot(game, pointState_);
      beam(width, kinds_[turn++ % kinds_.size()], pointState_, point, path);
    }
  }

  bool timeIsUp() const { return Clock::now() >= (best_.won ? deadline_ : lastChance_); }

  // The best line with each of its keys in turn pressed a few frames earlier
  // or later, pressed as another key, or left out: the beams choose a key
  // every few frames only, and the hole clock is read every 16, so a turn a
  // frame earlier can win a second. The first key first; each change that
  // makes the line better is kept before the next key is tried, and the
  // passes go on while one changes something.
  void searchKeyTimes() {
    static constexpr int kShifts[] = {-8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 6, 8};
    std::vector<std::vector<PlayKey>> tried;
    std::vector<HolePlan> results;
    for (int pass = 0; pass < limits_.keyTimePasses && !timeIsUp(); ++pass) {
      bool changed = false;
      Game& game = searchers_[0].game;
      restoreSnapshot(game, root_);
      int frame = 1;  // the next frame `game` plays
      std::size_t pressed = 0;
      for (std::size_t i = 0; i < best_.keys.size() && !timeIsUp();) {
        endRunIfStopped();
        const std::vector<PlayKey>& keys = best_.keys;
        // Never before the frame played to: a key kept earlier has moved it.
        const int earliest = std::max({frame, i == 0 ? 1 : keys[i - 1].frame + 1, keys[i].frame - 8});
        const int latest = std::min(i + 1 < keys.size() ? keys[i + 1].frame - 1 : best_.frames - 2, keys[i].frame + 8);
        for (; frame < earliest; ++frame) {
          while (pressed < keys.size() && keys[pressed].frame == frame) pressTurnKey(game.pc, keys[pressed++].key);
          if (playFrame(game) != Flow::Play) throw std::logic_error("the best line ended before its last frame");
        }
        takeSnapshot(game, pointState_);
        tried.clear();
        for (const int shift : kShifts) {
          const int at = keys[i].frame + shift;
          if (at < earliest || at > latest) continue;
          tried.push_back(keys);
          tried.back()[i].frame = at;
        }
        tried.push_back(keys);
        tried.back().erase(tried.back().begin() + static_cast<std::ptrdiff_t>(i));
        for (const char key : kTurnKeys) {
          if (key == keys[i].key) continue;
          tried.push_back(keys);
          tried.back()[i].key = key;
        }
        results.assign(tried.size(), HolePlan{});
        crew_.run(tried.size(), [&](int member, std::size_t item) {
          results[item] = playedOn(searchers_[static_cast<std::size_t>(member)].game, frame, i, tried[item]);
        });
        // Member 0 played lines on the machine that holds the state played to.
        restoreSnapshot(game, pointState_);
        std::size_t better = results.size();
        for (std::size_t item = 0; item < results.size(); ++item) {
          if (beats(results[item], better < results.size() ? results[better] : best_)) better = item;
        }
        if (better == results.size()) {
          ++i;
          continue;
        }
        // The line changed from key i on; the state played so far is still on it.
        best_ = std::move(results[better]);
        best_.keys = std::move(tried[better]);
        // A line that wins sooner has no use for the keys after its last frame.
        while (!best_.keys.empty() && best_.keys.back().frame >= best_.frames - 1) best_.keys.pop_back();
        changed = true;
      }
      if (!changed) break;
    }
  }

  // The line of `keys` played on from `pointState_`, whose next frame is
  // `frame` and whose next key is keys[next]; cut short once it can no
  // longer beat the best. Its keys are left for the caller to fill in.
  HolePlan playedOn(Game& game, int frame, std::size_t next, const std::vector<PlayKey>& keys) const {
    restoreSnapshot(game, pointState_);
    for (;; ++frame) {
      while (next < keys.size() && keys[next].frame == frame) pressTurnKey(game.pc, keys[next++].key);
      const Flow flow = playFrame(game);
      if (flow == Flow::HoleEnd && game.state.forfeitFlag == 0) {
        return HolePlan{true, frame + 1, game.pc.now() - startTime_, clockSecondsOf(game.state), {}};
      }
      if (flow != Flow::Play || !canBeatBest(clockSecondsOf(game.state), game.pc.now() - startTime_)) return {};
    }
  }

  // The frames of one choice played from a snapshot on a searcher's machine.
  // Returns the flow state after the last frame played and how many were.
  static std::pair<Flow, int> playChoice(Game& game, const GameSnapshot& from, char key, int frames) {
    restoreSnapshot(game, from);
    if (key != 0) pressTurnKey(game.pc, key);
    for (int i = 0; i < frames; ++i) {
      const Flow flow = playFrame(game);
      if (flow != Flow::Play) return {flow, i + 1};
    }
    return {Flow::Play, frames};
  }

  // How near a line is to winning, `game` showing it before frame `frame`.
  // Leaves the machine showing something else.
  std::int64_t scoreOf(Game& game, int frame, const BeamKind& kind) {
    const GameState& s = game.state;
    const Point ball = s.ball;
    const Point pusher = s.pusher;
    const Point hole = s.hole;
    const std::shared_ptr<const Layout> layout = staticField_ ? staticField_ : cache_.fieldFor(game);
    const auto later = std::upper_bound(foreseen_.begin(), foreseen_.end(), frame,
                                        [](int f, const Foreseen& seen) { return f < seen.frame; });
    const std::size_t first = static_cast<std::size_t>(later - foreseen_.begin());
    const std::size_t last = std::min(foreseen_.size(), first + kForeseenAhead);
    if (kind.pusherCovers) {
      // The pusher's way to where the hole is, or will be when it jumps.
      std::int64_t way = layout->pusherWays.between(pusher, hole);
      for (std::size_t at = first; at < last; ++at) {
        const int wait = foreseen_[at].frame - frame;
        way = std::min<std::int64_t>(
            way, std::max<std::int64_t>(wait, layout->pusherWays.between(pusher, foreseen_[at].shows.state.hole)));
      }
      return way;
    }
    // The ball moves a pixel a frame: where the walls will open a shorter
    // way before it could have gone the way it has, the frames until then
    // and that way count instead.
    std::int64_t ballWay = (kind.tunnels ? layout->tunnelWays : layout->ballWays).at(ball);
    for (std::size_t at = first; kind.foresees && at < last; ++at) {
      const int wait = foreseen_[at].frame - frame;
      if (wait >= ballWay) break;
      ballWay = std::min<std::int64_t>(ballWay, wait + foreseenLayout(at, game).ballWays.at(ball));
    }
    // A pixel of the ball's way weighs as much as 16 of the pusher's way to
    // it: the pusher is kept close enough to steer. Its way goes round the
    // walls: a ball beyond a wall is found by going round it.
    if (kind.holdsAhead > 0) {
      // To the pixel: the ball is held only while the pusher stands in its
      // way across, and a cell's worth off it is no hold at all.
      const int way = layout->pusherWays.between(pusher, ball);
      const int aheadX = ball.x + s.ballDx * kind.holdsAhead;
      return ballWay * 64 + way * 4 + std::abs(pusher.x - aheadX) + std::abs(pusher.y - ball.y);
    }
    return ballWay * 16 + layout->pusherWays.between(pusher, ball);
  }

  // The arrangements of the walls that the line without keys meets, each
  // from the frame it is first seen (looked for every 16 frames): where the
  // walls change on a beat, their later arrangements are much the same on
  // every line.
  // Also picks the kinds of beam that serve: those that foresee only where
  // the walls change with the clock, those that go through thin walls only
  // where that changes the ball's ways.
  void foresee() {
    if (changesWithTheClock(root_.state.mazeNumber)) seeAhead();
    Game& game = searchers_[0].game;
    restoreSnapshot(game, root_);
    const std::shared_ptr<const Layout> first = cache_.fieldFor(game);
    const bool thinWalls = !(first->tunnelWays == first->ballWays);
    kinds_.clear();
    for (const BeamKind& kind : limits_.beams) {
      if ((!kind.foresees || !foreseen_.empty()) && (!kind.tunnels || thinWalls)) kinds_.push_back(kind);
    }
    if (kinds_.empty()) kinds_.push_back(BeamKind{});
  }

  void seeAhead() {
    Game& game = searchers_[0].game;
    restoreSnapshot(game, root_);
    GameSnapshot now;
    std::uint64_t shown = 0;
    for (int frame = 1; frame < kHoleFrames; ++frame) {
      if (frame % 16 == 1) {
        takeSnapshot(game, now);
        game.pc.PUTSPRITE(game.state.ball.x, game.state.ball.y, game.state.blankImage);
        game.pc.PUTSPRITE(game.state.pusher.x, game.state.pusher.y, game.state.blankImage);
        const std::uint64_t key = layoutKey(game);
        restoreSnapshot(game, now);
        if (frame > 1 && key != shown) foreseen_.push_back(Foreseen{frame, now});
        shown = key;
      }
      if (playFrame(game) != Flow::Play) break;
    }
    foreseenLayouts_.resize(foreseen_.size());
  }

  // The layout of the walls foreseen_[at] shows, made when first asked for
  // on `game`, which is left showing it.
  const Layout& foreseenLayout(std::size_t at, Game& game) {
    {
      const std::lock_guard lock(foreseenMutex_);
      if (foreseenLayouts_[at]) return *foreseenLayouts_[at];
    }
    restoreSnapshot(game, foreseen_[at].shows);
    std::shared_ptr<const Layout> layout = cache_.fieldFor(game);
    const std::lock_guard lock(foreseenMutex_);
    if (!foreseenLayouts_[at]) foreseenLayouts_[at] = std::move(layout);
    return *foreseenLayouts_[at];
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

  // Whether a line not ended yet, whose hole clock shows `clockSeconds` after
  // `length` of play, can still end better than the best.
  bool canBeatBest(int clockSeconds, Nanos length) const {
    return beats(HolePlan{true, 0, length, clockSeconds, {}}, best_);
  }

  // One beam from `from`, a state on the line of key press `path` after
  // `played` frames (the root: one frame, no key).
  void beam(int width, const BeamKind& kind, const GameSnapshot& from, int played, int path) {
    const int k = std::max(1, kind.choiceSpacing);
    if (kept_.size() < static_cast<std::size_t>(width)) {
      kept_.resize(static_cast<std::size_t>(width));
      next_.resize(static_cast<std::size_t>(width));
    }
    std::vector<GameSnapshot>& kept = kept_;
    std::vector<GameSnapshot>& next = next_;
    kept[0] = from;
    std::vector<Line> lines{Line{path}};
    std::vector<Branch> branches;
    if (path < 0) steps_.clear();
    // The frames played before a choice: k more each time.
    for (; !lines.empty(); played += k) {
      endRunIfStopped();
      if (timeIsUp()) return;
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
        b.clockSeconds = clockSecondsOf(game.state);
        if (flow == Flow::HoleEnd && game.state.forfeitFlag == 0) {
          b.won = true;
          b.frames = played + frames;
          return;
        }
        if (flow != Flow::Play) return;
        b.alive = true;
        b.identity = identityOf(game.state);
        b.ball = ballOf(game.state);
        b.score = scoreOf(game, played + k, kind);
      });

      for (const Branch& b : branches) {
        if (!b.won) continue;
        HolePlan win{true, b.frames, b.now - startTime_, b.clockSeconds, {}};
        if (!beats(win, best_)) continue;
        win.keys = keysOf(lines[static_cast<std::size_t>(b.parent)].path);
        if (b.key != 0) win.keys.push_back(PlayKey{played, b.key});
        best_ = std::move(win);
      }

      // The nearest lines that can still beat the best, each state of ball,
      // pusher and animations once.
      std::vector<int> order;
      for (std::size_t i = 0; i < branches.size(); ++i) {
        const Branch& b = branches[i];
        if (b.alive && canBeatBest(b.clockSeconds, b.now - startTime_)) order.push_back(static_cast<int>(i));
      }
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Branch& x = branches[static_cast<std::size_t>(a)];
        const Branch& y = branches[static_cast<std::size_t>(b)];
        if (x.score != y.score) return x.score < y.score;
        if (x.now != y.now) return x.now < y.now;
        // Lines alike so far in order of their states' hashes, which mixes
        // the keys kept rather than favouring the first parents: the same
        // order with every standard library's sort, so that a search bounded
        // by its beam finds the same line on every system.
        if (x.identity != y.identity) return x.identity < y.identity;
        return a < b;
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
        if ((kind.pushersOfABall > 0 && pushers >= kind.pushersOfABall) || !seen.insert(b.identity).second) continue;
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
  std::vector<SearchMachine> searchers_;
  FieldCache cache_;
  std::shared_ptr<const Layout> staticField_;
  GameSnapshot root_;
  GameSnapshot pointState_;
  std::vector<GameSnapshot> kept_, next_;
  Flow firstFlow_ = Flow::Play;
  Nanos startTime_ = 0;
  Clock::time_point deadline_, lastChance_;
  std::vector<PathStep> steps_;
  struct Foreseen {
    int frame = 0;
    GameSnapshot shows;
  };
  std::vector<Foreseen> foreseen_;
  std::vector<BeamKind> kinds_;  // the beams that serve this hole
  std::vector<std::shared_ptr<const Layout>> foreseenLayouts_;
  std::mutex foreseenMutex_;
  HolePlan best_;
};

}  // namespace

bool beats(const HolePlan& a, const HolePlan& b) {
  if (!a.won) return false;
  if (!b.won) return true;
  return a.clockSeconds < b.clockSeconds || (a.clockSeconds == b.clockSeconds && a.length < b.length);
}

HolePlan searchHole(const GameSnapshot& start, const SearchLimits& limits, const SearchReport& report) {
  BeamSearch search(start, limits, report);
  return search.run();
}

HolePlan refineHole(const GameSnapshot& start, const HolePlan& line, const SearchLimits& limits) {
  BeamSearch search(start, limits, {});
  return search.refineLine(line);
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
