// The holes of a course: setting each one up, and taking it back when the
// ball has dropped in, the time has run out or the hole was forfeited.
#include "flow/hole_sequence.h"

#include <string>

#include "flow/clock_draw.h"
#include "host/pc.h"
#include "menus/special_option_menu.h"
#include "scores/score_displays.h"
#include "state/game.h"
#include "widgets/status_row.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

constexpr std::int16_t kLastSlot = 13;  // the maze order's slot after the twelfth maze, always 0

// A number joined to a text: a blank before it unless it is negative.
std::string numberText(std::int16_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::int16_t mazeAt(const GameState& state, std::int16_t index) {
  if (index < 1 || index > kLastSlot) return 0;
  return state.mazeOrder[static_cast<std::size_t>(index)];
}

void drawMaze(Game& game) {
  GameState& state = game.state;
  MazeStart start{state.pusher, state.ball, state.hole};
  DRAWMAZE(game.pc, game.windows, state.mazeNumber, state.snowFlag, start);
  state.pusher = start.pusher;
  state.ball = start.ball;
  state.hole = start.hole;
}

void drawHoleEndWindow(Game& game) { game.windows.CWINDOW(10, 8, 14, 32, 1, 0, 2, 0, 0, 0, "", game.state.snowFlag); }

// A run of short tones `step` hertz apart, one a timer tick.
void sweep(Pc& pc, std::int16_t from, std::int16_t step, int tones, double ticks) {
  for (int i = 0; i < tones; ++i) {
    pc.TONE(static_cast<std::int16_t>(from + i * step), ticks);
    pc.WAITTICKS(1);
  }
}

}  // namespace

Flow firstHoleSetUp(Game& game) {
  GameState& state = game.state;
  state.holeIndex = 1;
  state.mazeNumber = mazeAt(state, 1);
  game.pc.SETCOLORS(1, 1);
  game.pc.CLEARSCREEN();
  drawStatusRow(game.windows, game.state.snowFlag);
  specialOptionMenu(game);
  drawMaze(game);
  // The wait for the first key is left out of the hole's time.
  state.holeReferenceTime = game.pc.READCLOCK();
  return Flow::HoleSetUp;
}

Flow holeSetUp(Game& game) {
  GameState& state = game.state;
  Pc& pc = game.pc;
  const std::int16_t snow = state.snowFlag;

  drawStatusRow(game.windows, game.state.snowFlag);
  state.mazeNumber = mazeAt(state, state.holeIndex);
  if (state.mazeNumber == 5) state.maze5Phase = 1;
  if (state.mazeNumber == 4) state.maze4Angle = 13;
  pc.PUTSPRITE(state.ball.x, state.ball.y, state.ballImage);
  pc.PUTSPRITE(state.hole.x, state.hole.y, state.holeImage);
  pc.PUTSPRITE(state.pusher.x, state.pusher.y, state.pusherImage);
  ++state.holeNumber;

  // No flush: a key typed while the maze was drawn starts the hole at once.
  pc.GPRINT("Press Any Key to Begin", 24, 10, 3, 0, snow);
  pc.GETKEY();
  drawStatusRow(game.windows, game.state.snowFlag);
  pc.GPRINT("HOLE:" + numberText(state.holeNumber), 24, 16, 2, 0, snow);

  // The clock goes back to where the last hole ended (or to before the first
  // hole's wait), so the waits between holes count for nothing.
  pc.SETCLOCK(state.holeReferenceTime);
  if (state.firstHoleMarker == 1) {
    state.courseStartTime = pc.READCLOCK();
    state.firstHoleMarker = 2;
  }
  state.holeStartTime = pc.READCLOCK();
  if (!state.courseTotal.empty()) courseTotalDisplay(game);

  static constexpr char kStartKeys[] = "EDSF";
  state.startKey = std::string(1, kStartKeys[clockDraw(pc, 4) - 1]);
  state.pusherStart = state.pusher;
  // The first frame of play takes the start key as its key.
  state.key = state.startKey;
  return Flow::Play;
}

Flow timeLimitEnd(Game& game) {
  Pc& pc = game.pc;
  // Only the two flags the game sets are looked at: any other value (which
  // only a TEMPQUIB.DAT written by something else could bring in) neither
  // sweeps nor waits, as the sound message shows nothing for it.
  if (game.state.soundFlag == 0) {
    sweep(pc, 1000, -20, 46, 0.2);  // down to 100 Hz
  } else if (game.state.soundFlag == 1) {
    pc.WAITSECONDS(1);
  }
  drawHoleEndWindow(game);
  pc.GPRINT(" TIME LIMIT EXPIRED ", 11, 10, 3, 2, game.state.snowFlag);
  pc.WAITSECONDS(3);
  pc.FLUSHKEYS();
  // The last clock reading is the one at which the hole clock first showed
  // eight minutes: the hole counts those eight minutes.
  return Flow::HoleEnd;
}

Flow holeEnd(Game& game) {
  GameState& state = game.state;
  Pc& pc = game.pc;
  const std::int16_t snow = state.snowFlag;

  ++state.holeIndex;
  state.mazeNumber = mazeAt(state, state.holeIndex);
  // The hole ends at the clock reading the play loop took last; the next hole
  // starts the clock again from there.
  state.holeReferenceTime = state.lastClockReading;
  ELAPSED(state.courseStartTime, state.holeReferenceTime, state.courseTotal);
  if (state.soundFlag == 0) sweep(pc, 100, 20, 36, 0.3);  // up to 800 Hz
  if (state.endOfCourseIndex == 0) state.endOfCourseIndex = 7;
  if (state.holeIndex == state.endOfCourseIndex) return Flow::CourseEnd;

  drawHoleEndWindow(game);
  pc.GPRINT(" HOLE:" + numberText(static_cast<std::int16_t>(state.holeIndex - 1)) + " IS COMPLETE ", 11, 10, 3, 2,
            snow);
  pc.GPRINT("  < PRESS ANY KEY >   ", 13, 10, 3, 2, snow);
  pc.FLUSHKEYS();
  pc.GETKEY();
  pc.SETCOLORS(1, 1);
  pc.CLEARSCREEN();
  drawMaze(game);
  return Flow::HoleSetUp;
}

}  // namespace quib
