// The pusher: two pixels a frame, never still, turned back by walls and by
// anything white.
#include "play/pusher.h"

#include <array>
#include <cstdint>

#include "host/pc.h"
#include "host/pixels_around.h"
#include "state/game.h"

namespace quib {

namespace {

struct Offset {
  std::int16_t dx;
  std::int16_t dy;
};

struct ProbeGroup {
  std::array<Offset, 4> points;
  std::int16_t direction;  // the direction that leads away from what was found
};

// Read whatever the pusher's direction is: a wall close below turns it up
// even while it runs sideways.
constexpr std::array<ProbeGroup, 4> kProbes{{
    {{{{4, 10}, {0, 10}, {3, 11}, {7, 10}}}, 1},  // below: go up
    {{{{-3, 4}, {-4, 4}, {-3, 0}, {-3, 7}}}, 4},  // left: go right
    {{{{10, 4}, {9, 4}, {10, 0}, {10, 7}}}, 3},   // right: go left
    {{{{3, -3}, {7, -3}, {3, -2}, {0, -3}}}, 2},  // above: go down
}};

// How far the probes reach from the pusher's corner, on both axes.
constexpr int kNearestProbe = -4;
constexpr int kFarthestProbe = 11;

// The ball's cyan outline is no obstacle; its white centre is.
bool isPusherObstacle(int colour) { return colour == 2 || colour == 3; }

void turnAwayFromObstacles(Game& game) {
  GameState& s = game.state;
  const PixelsAround around(game.pc.playMemory(), s.pusher.x, s.pusher.y, kNearestProbe, kFarthestProbe);
#pragma GCC unroll 4
  for (const ProbeGroup& group : kProbes) {
#pragma GCC unroll 4
    for (const Offset& at : group.points) {
      if (isPusherObstacle(around.at(at.dx, at.dy))) {
        s.pusherDirection = group.direction;
        return;
      }
    }
  }
}

// One rule at most a frame, the first that applies. A pusher that has run a
// pixel or two past an edge comes back a pixel and turns round; in a corner
// the other edge waits for a later frame.
void keepOnScreen(GameState& s) {
  Point& p = s.pusher;
  if (p.y < 4) {
    ++p.y;
    s.pusherDirection = 2;
  } else if (p.y > 167) {
    --p.y;
    s.pusherDirection = 1;
  } else if (p.x < 4) {
    ++p.x;
    s.pusherDirection = 4;
  } else if (p.x > 305) {
    --p.x;
    s.pusherDirection = 3;
  }
}

void moveTwoPixels(GameState& s) {
  Point& p = s.pusher;
  switch (s.pusherDirection) {
    case 1: p.y = static_cast<std::int16_t>(p.y - 2); break;
    case 2: p.y = static_cast<std::int16_t>(p.y + 2); break;
    case 3: p.x = static_cast<std::int16_t>(p.x - 2); break;
    case 4: p.x = static_cast<std::int16_t>(p.x + 2); break;
    default: break;
  }
}

}  // namespace

void pusherStep(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  turnAwayFromObstacles(game);
  // The pusher moves two pixels, more than its blank border covers, so its
  // old place is erased first.
  pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.blankImage);
  keepOnScreen(s);
  moveTwoPixels(s);
  pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.pusherImage);
}

void pusherEscape(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.blankImage);
  s.pusher = s.pusherStart;
  // Sounded even with the sound off, and both pauses count on the hole clock:
  // an escape has its price.
  pc.TONE(100, 2);
  pc.WAITSECONDS(1);
  pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.pusherImage);
  pc.WAITSECONDS(1);
}

}  // namespace quib
