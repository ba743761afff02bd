// The five mazes that change under the player's eyes. Everything is drawn
// straight onto the play screen; the ball and the pusher find the new walls
// and gaps through the pixels they read, from the next frame on.
#include "play/animations.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/draw_random.h"
#include "host/pc.h"
#include "mazes/maze.h"
#include "state/game.h"

namespace quib {

namespace {

bool within(std::int16_t value, std::int16_t low, std::int16_t high) { return value >= low && value <= high; }

// Maze 4's ring: four radii drawn twice, one pixel apart, from angle a/4
// round through the bottom to angle 0; the gap is to the right, above.
void drawRing(Pc& pc, std::int16_t angleValue, std::int16_t colour) {
  const float start = static_cast<float>(angleValue) / 4.0f;
  for (std::int16_t radius = 27; radius <= 30; ++radius) {
    DRAWARC(pc, 100, 80, radius, colour, start, 0.0f);
    DRAWARC(pc, 101, 80, radius, colour, start, 0.0f);
  }
}

// The four places of maze 5's barrier, by animation phase 1-4.
constexpr std::array<std::int16_t, 5> kBarrierColumns{0, 9, 16, 26, 32};

void drawBarrier(Game& game, std::int16_t phase, std::string_view cell) {
  if (!within(phase, 1, 4)) return;  // no barrier stands before the maze has placed one
  for (std::int16_t row = 1; row <= 22; ++row) {
    game.pc.GPRINT(cell, row, kBarrierColumns[static_cast<unsigned>(phase)], 2, 0, game.state.snowFlag);
  }
}

const std::string kBlock(1, static_cast<char>(219));
const std::string kHalfBlock(1, static_cast<char>(220));

std::string repeated(const std::string& cell, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += cell;
  return text;
}

}  // namespace

void maze4Cycle(Game& game) {
  GameState& s = game.state;
  ++s.maze4Counter;
  if (s.maze4Counter == 25) {
    s.maze4Counter = 0;
    maze4RingChange(game);
  }
}

void maze4RingChange(Game& game) {
  GameState& s = game.state;
  // A ring redrawn across the ball or the pusher would trap it; wait five
  // cycles and try again.
  if (within(s.ball.x, 64, 95) || within(s.pusher.x, 64, 95)) {
    s.maze4Counter = 20;
    return;
  }
  drawRing(game.pc, s.maze4Angle, 0);
  s.maze4Angle = static_cast<std::int16_t>(drawRandom(game.pc, 13) + 2);
  drawRing(game.pc, s.maze4Angle, 2);
}

void maze5Cycle(Game& game) {
  GameState& s = game.state;
  ++s.maze5Counter;
  if (s.maze5Counter == 14) {
    s.maze5Counter = 0;
    maze5BarrierMove(game);
  }
}

void maze5BarrierMove(Game& game) {
  GameState& s = game.state;
  const std::int16_t next = static_cast<std::int16_t>(drawRandom(game.pc, 4) + 1);
  // The barrier may come back where it stood, and it is drawn over the ball
  // or the pusher alike; the next frame's redraw brings them back on top.
  drawBarrier(game, s.maze5Phase, " ");
  s.maze5Phase = next;
  drawBarrier(game, s.maze5Phase, std::string(1, '\x08'));
}

void maze7Cycle(Game& game) {
  GameState& s = game.state;
  ++s.maze7Counter;
  if (s.maze7Counter >= 20) {
    s.maze7Counter = 0;
    maze7BarRebuild(game);
  }
}

void maze7BarRebuild(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  // Only the pusher is spared a bar across it (six cycles' grace); a ball
  // caught in one bounces inside the magenta until it works its way out.
  const std::int16_t y = s.pusher.y;
  if (within(y, 31, 49) || within(y, 73, 87) || within(y, 112, 125)) {
    s.maze7Counter = 14;
    return;
  }
  const std::string fullWidth(40, ' ');
  for (const std::int16_t row : {1, 6, 11, 16, 21}) pc.GPRINT(fullWidth, row, 1, 1, 2, s.snowFlag);
  for (const std::int16_t row : {6, 11, 16}) {
    const std::int16_t column = static_cast<std::int16_t>(drawRandom(pc, 33) + 2);
    pc.GPRINT("    ", row, column, 2, 0, s.snowFlag);
  }
}

void maze8Gate(Game& game) {
  GameState& s = game.state;
  if (s.gateFlag == 0 && s.ball.y > 160) {
    s.gateFlag = 1;
    game.pc.GPRINT("     ", 16, 1, 2, 0, s.snowFlag);
  }
  // A pusher standing low keeps the gate open behind the ball.
  if (s.ball.y < 100 && s.gateFlag == 1 && s.pusher.y < 110) {
    s.gateFlag = 0;
    game.pc.GPRINT(repeated(kHalfBlock, 12), 16, 1, 2, 0, s.snowFlag);
  }
}

void maze12Cycle(Game& game) {
  if (drawRandom(game.pc, 23) + 1 == 10) maze12BoxChange(game);
}

void maze12BoxChange(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  const std::int16_t snow = s.snowFlag;

  const std::int16_t door = static_cast<std::int16_t>(drawRandom(pc, 4) + 1);
  const std::string side = repeated(kBlock, 30);
  pc.GPRINT(side, 6, 6, 2, 0, snow);
  pc.GPRINT(side, 17, 6, 2, 0, snow);
  for (std::int16_t row = 6; row <= 17; ++row) {
    pc.GPRINT(kBlock, row, 6, 2, 0, snow);
    pc.GPRINT(kBlock, row, 36, 2, 0, snow);
  }
  pc.GPRINT(repeated(kBlock, 2), 20, 20, 2, 0, snow);
  pc.GPRINT(repeated(kBlock, 2), 3, 20, 2, 0, snow);

  constexpr std::array<Point, 5> kDoors{{{0, 0}, {9, 6}, {29, 6}, {9, 17}, {29, 17}}};  // column, row
  const Point& gap = kDoors[static_cast<unsigned>(door)];
  pc.GPRINT("    ", gap.y, gap.x, 2, 0, snow);

  // The door and the hole change independently: seven times in ten the hole
  // stays where it is.
  const std::int16_t jump = static_cast<std::int16_t>(drawRandom(pc, 10) + 1);
  if (jump > 3) return;
  constexpr std::array<Point, 4> kHolePlaces{{{0, 0}, {155, 84}, {85, 84}, {219, 84}}};
  // All three places are blanked, and with them any ball or pusher pixels
  // there, until the next frame redraws them.
  for (std::size_t i = 1; i <= 3; ++i) pc.PUTSPRITE(kHolePlaces[i].x, kHolePlaces[i].y, s.blankImage);
  s.hole = kHolePlaces[static_cast<unsigned>(jump)];
  pc.PUTSPRITE(s.hole.x, s.hole.y, s.holeImage);
}

}  // namespace quib
