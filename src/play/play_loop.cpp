// The frame loop of one hole. There is no timer: a frame is one key poll, the
// delay of the speed count, the checks, the key, and one step of the ball and
// of the pusher.
#include "play/play_loop.h"

#include <string>

#include "host/pc.h"
#include "play/animations.h"
#include "play/ball.h"
#include "play/key_dispatch.h"
#include "play/pusher.h"
#include "state/game.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

// Once every 16 frames: the hole clock on the status row. Returns true when
// it shows eight minutes; the hole has then run out of time.
bool showHoleClock(Game& game) {
  GameState& s = game.state;
  s.lastClockReading = game.pc.READCLOCK();
  std::string elapsed;
  ELAPSED(s.holeStartTime, s.lastClockReading, elapsed);
  elapsed.resize(8, ' ');
  game.pc.GPRINT("TIME:" + elapsed.substr(3, 5), 24, 3, 3, 0, s.snowFlag);
  // Only the units digit of the minutes is looked at: with the clock held
  // during the dialogs it first reads 8 at 8:00 of play.
  return elapsed[4] == '8';
}

}  // namespace

bool holeCovered(const Game& game) {
  const Point& hole = game.state.hole;
  return game.pc.GETPIXEL(static_cast<std::int16_t>(hole.x + 4), static_cast<std::int16_t>(hole.y + 3)) != 3 ||
         game.pc.GETPIXEL(static_cast<std::int16_t>(hole.x + 3), static_cast<std::int16_t>(hole.y + 4)) != 3;
}

Flow playFrame(Game& game, FrameStart start) {
  GameState& s = game.state;
  Pc& pc = game.pc;

  if (start == FrameStart::Top) {
    s.key = pc.POLLKEY();
    Pc::UPPERCASE(s.key);
    pc.FRAMEDELAY(s.speedCount);
  }

  ++s.frameCounter;
  if (s.frameCounter == 16) {
    s.frameCounter = 0;
    // Repairs the hole if anything was drawn over it.
    pc.PUTSPRITE(s.hole.x, s.hole.y, s.holeImage);
    if (s.mazeNumber == 4) maze4Cycle(game);
  }
  if (s.mazeNumber == 7 && s.frameCounter == 13) maze7Cycle(game);

  if (s.frameCounter == 1 && showHoleClock(game)) return Flow::TimeLimitEnd;

  if (s.mazeNumber == 8) maze8Gate(game);
  if (s.mazeNumber == 5 && s.frameCounter == 14) maze5Cycle(game);
  if (s.mazeNumber == 12 && s.frameCounter == 10) maze12Cycle(game);

  if (holeCovered(game)) return Flow::HoleEnd;

  if (const Flow next = dispatchKey(game); next != Flow::Play) return next;

  // Redrawn in place every frame, which also repairs them after a dialog.
  pc.PUTSPRITE(s.ball.x, s.ball.y, s.ballImage);
  pc.PUTSPRITE(s.pusher.x, s.pusher.y, s.pusherImage);

  if (s.key == "+") {
    pusherEscape(game);
    return Flow::Play;
  }
  if (ballStep(game)) return Flow::Play;  // the pusher waits while the ball bounces
  pusherStep(game);
  return Flow::Play;
}

Flow playHole(Game& game) {
  // The first frame takes the start key that the hole set-up drew.
  Flow next = playFrame(game, FrameStart::FrameCounter);
  while (next == Flow::Play) next = playFrame(game);
  return next;
}

}  // namespace quib
