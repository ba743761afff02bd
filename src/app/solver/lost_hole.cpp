#include "app/solver/lost_hole.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "app/solver/search_machine.h"
#include "host/play_screen.h"
#include "play/play_loop.h"
#include "play/pusher.h"

namespace quib {

namespace {

constexpr int kWidth = PlayScreen::kWidth;
constexpr int kHeight = PlayScreen::kHeight;

// How near the pusher's corner must come to the ball's for either to feel
// the other: the ball's probes reach 2 pixels left of its image and 3 right
// of it, the pusher's 4 and 3, around images 8 pixels wide; a few more to
// spare.
constexpr int kTouch = 12;

// Places are kept from a little off the screen on every side: the pusher
// runs a pixel or two past an edge before it turns.
constexpr int kMargin = 8;
constexpr int kSpanX = kWidth + 2 * kMargin;
constexpr int kSpanY = kHeight + 2 * kMargin;

int placeOf(Point p) {
  const int x = std::clamp(p.x + kMargin, 0, kSpanX - 1);
  const int y = std::clamp(p.y + kMargin, 0, kSpanY - 1);
  return y * kSpanX + x;
}

// Where the ball has been, counted so that any rectangle is read at once.
class BallPlaces {
 public:
  BallPlaces() : sums_(static_cast<std::size_t>((kSpanX + 1) * (kSpanY + 1))) {}

  void add(Point ball) { at_[static_cast<std::size_t>(placeOf(ball))] = true; }

  void count() {
    for (int y = 0; y < kSpanY; ++y) {
      int row = 0;
      for (int x = 0; x < kSpanX; ++x) {
        row += at_[static_cast<std::size_t>(y * kSpanX + x)] ? 1 : 0;
        sum(x + 1, y + 1) = sum(x + 1, y) + row;
      }
    }
  }

  // Whether the ball was ever within kTouch of `pusher` on both axes.
  bool near(Point pusher) const {
    const int x = pusher.x + kMargin;
    const int y = pusher.y + kMargin;
    const int x0 = std::clamp(x - kTouch, 0, kSpanX - 1);
    const int x1 = std::clamp(x + kTouch, 0, kSpanX - 1);
    const int y0 = std::clamp(y - kTouch, 0, kSpanY - 1);
    const int y1 = std::clamp(y + kTouch, 0, kSpanY - 1);
    return sum(x1 + 1, y1 + 1) - sum(x0, y1 + 1) - sum(x1 + 1, y0) + sum(x0, y0) > 0;
  }

 private:
  int& sum(int x, int y) { return sums_[static_cast<std::size_t>(y * (kSpanX + 1) + x)]; }
  int sum(int x, int y) const { return sums_[static_cast<std::size_t>(y * (kSpanX + 1) + x)]; }
  std::vector<bool> at_ = std::vector<bool>(static_cast<std::size_t>(kSpanX * kSpanY));
  std::vector<int> sums_;
};

// The 8 x 8 pixels at `corner` put back as `clean` shows them.
void putBack(PlayScreen& screen, const PlayScreen& clean, Point corner) {
  for (int y = corner.y; y < corner.y + 8; ++y) {
    for (int x = corner.x; x < corner.x + 8; ++x) {
      if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) screen.setPixel(x, y, clean.pixel(x, y));
    }
  }
}

}  // namespace

std::optional<std::string> whyNoLineWins(const GameSnapshot& start) {
  if (animated(start.state.mazeNumber)) return std::nullopt;
  SearchMachine machine;
  Game& game = machine.game;
  restoreSnapshot(game, start);
  Flow flow = playFrame(game, FrameStart::FrameCounter);
  GameSnapshot first;
  takeSnapshot(game, first);

  // The ball left alone, with the pusher going where its walls send it.
  BallPlaces ball;
  ball.add(game.state.ball);
  while (flow == Flow::Play) {
    flow = playFrame(game);
    ball.add(game.state.ball);
  }
  if (flow != Flow::TimeLimitEnd) return std::nullopt;
  ball.count();

  // Every place the pusher can be steered to on the walls alone, by any of
  // the four keys at every frame, and by "+", which sends it back to its
  // start. Its own steps are the game's, on a screen without the ball.
  restoreSnapshot(game, first);
  GameState& s = game.state;
  game.pc.PUTSPRITE(s.ball.x, s.ball.y, s.blankImage);
  game.pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.blankImage);
  const PlayScreen clean = game.pc.playMemory();
  std::vector<bool> reached(static_cast<std::size_t>(kSpanX * kSpanY));
  std::deque<Point> next;
  for (const Point from : {s.pusher, s.pusherStart}) {
    if (reached[static_cast<std::size_t>(placeOf(from))]) continue;
    reached[static_cast<std::size_t>(placeOf(from))] = true;
    next.push_back(from);
  }
  while (!next.empty()) {
    const Point at = next.front();
    next.pop_front();
    if (ball.near(at)) return std::nullopt;
    for (std::int16_t direction = 1; direction <= 4; ++direction) {
      s.pusher = at;
      s.pusherDirection = direction;
      pusherStep(game);
      const Point to = s.pusher;
      putBack(game.pc.playMemory(), clean, at);
      putBack(game.pc.playMemory(), clean, to);
      const auto place = static_cast<std::size_t>(placeOf(to));
      if (reached[place]) continue;
      reached[place] = true;
      next.push_back(to);
    }
  }
  return std::string(
      "the pusher can never reach the ball: left alone, the ball keeps for the eight minutes to a way that misses "
      "the hole, and no place the pusher can be steered to comes near that way");
}

}  // namespace quib
