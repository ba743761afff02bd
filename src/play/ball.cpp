// The ball: one pixel a frame along each axis, turned back by whatever cyan
// or magenta it finds around itself on the screen.
#include "play/ball.h"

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

enum class Axis { X, Y };

// Four probe points a side, read in this order. The left and top points lie
// three pixels outside the visible ball, the right and bottom ones four, so
// the ball turns one pixel early when it moves right or down. The rows tested
// on the left (+5) and on the right (+6) differ too; both are kept as the
// game always had them.
struct ProbeGroup {
  std::array<Offset, 4> points;
  Axis axis;
  std::int16_t recoil;  // the one-pixel move away from the obstacle
};

constexpr std::array<ProbeGroup, 4> kProbes{{
    {{{{-2, 3}, {-2, 4}, {-2, 2}, {-2, 5}}}, Axis::X, +1},  // left
    {{{{10, 3}, {10, 4}, {10, 2}, {10, 6}}}, Axis::X, -1},  // right
    {{{{3, -2}, {4, -2}, {6, -2}, {2, -2}}}, Axis::Y, +1},  // top
    {{{{3, 10}, {4, 10}, {2, 10}, {6, 10}}}, Axis::Y, -1},  // bottom
}};

// How far the probes reach from the ball's corner, on both axes.
constexpr int kNearestProbe = -2;
constexpr int kFarthestProbe = 10;

bool isBallObstacle(int colour) { return colour == 1 || colour == 2; }

}  // namespace

void bounceTone(Game& game) {
  if (game.state.soundFlag == 0) {
    game.pc.TONE(500, 0.5);
  } else {
    game.pc.TONE(100, 0.01);
  }
}

bool ballStep(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  Point& ball = s.ball;

  ball.x = static_cast<std::int16_t>(ball.x + s.ballDx);
  ball.y = static_cast<std::int16_t>(ball.y + s.ballDy);

  // The screen's edges turn the ball silently, each on its own.
  if (ball.x >= 306) {
    ball.x = 306;
    s.ballDx = static_cast<std::int16_t>(-s.ballDx);
  }
  if (ball.x <= 5) {
    ball.x = 5;
    s.ballDx = static_cast<std::int16_t>(-s.ballDx);
  }
  if (ball.y >= 167) {
    ball.y = 167;
    s.ballDy = static_cast<std::int16_t>(-s.ballDy);
  }
  if (ball.y <= 3) {
    ball.y = 3;
    s.ballDy = static_cast<std::int16_t>(-s.ballDy);
  }

  pc.PUTSPRITE(ball.x, ball.y, s.ballImage);

  // Only the first point that hits counts, so in a corner the side found
  // first turns the ball now and the other one in a later frame. The
  // component is negated whatever its sign: something catching the ball up
  // from behind turns it towards itself, while the recoil still moves the
  // ball away. The recoiled ball is drawn by the next frame's redraw.
  const PixelsAround around(pc.playMemory(), ball.x, ball.y, kNearestProbe, kFarthestProbe);
#pragma GCC unroll 4
  for (const ProbeGroup& group : kProbes) {
#pragma GCC unroll 4
    for (const Offset& at : group.points) {
      if (!isBallObstacle(around.at(at.dx, at.dy))) continue;
      bounceTone(game);
      if (group.axis == Axis::X) {
        s.ballDx = static_cast<std::int16_t>(-s.ballDx);
        ball.x = static_cast<std::int16_t>(ball.x + group.recoil);
      } else {
        s.ballDy = static_cast<std::int16_t>(-s.ballDy);
        ball.y = static_cast<std::int16_t>(ball.y + group.recoil);
      }
      return true;
    }
  }
  return false;
}

}  // namespace quib
