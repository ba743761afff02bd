#include "scores/score_displays.h"

#include <string>

#include "host/pc.h"
#include "state/game.h"
#include "widgets/status_row.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

constexpr std::int16_t kStatusRow = 24;

// A number joined to a text: a blank before it, or its minus sign.
std::string numberText(std::int16_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

}  // namespace

std::string scoreLine(std::int16_t slot, const BestScore& record) {
  return numberText(slot) + ":  " + record.initials + "  " + record.time + " " + numberText(record.mazes) + "/MAZES ";
}

void bestScoresDisplay(Game& game) {
  GameState& state = game.state;
  Pc& pc = game.pc;
  const std::int16_t snow = state.snowFlag;
  if (state.scoresWindowFlag == 1) game.windows.CWINDOW(12, 4, 21, 36, 2, 1, 2, 0, 0, 0, "", snow);
  pc.GPRINT(std::string(32, ' '), 13, 5, 3, 2, snow);
  pc.GPRINT(" BEST SCORES: ", 13, 8, 0, 2, snow);
  for (std::int16_t k = 1; k <= 5; ++k) {
    BestScore& record = state.bestScores[static_cast<std::size_t>(k)];
    STRIP(record.time);
    pc.GPRINT(scoreLine(k, record), static_cast<std::int16_t>(14 + k), 10, 3, 2, snow);
  }
  if (state.scoresWindowFlag == 1) {
    state.scoresWindowFlag = 0;
    pc.GPRINT(" PRESS ANY KEY ", 21, 13, 0, 2, snow);
    // A key typed before the window appeared must not close it.
    pc.FLUSHKEYS();
    pc.GETKEY();
  }
}

void noScoresNotice(Game& game) {
  GameState& state = game.state;
  Pc& pc = game.pc;
  state.lastClockReading = pc.READCLOCK();
  drawStatusRow(game.windows, game.state.snowFlag);
  pc.GPRINT(" NO SCORES RECORDED YET ", kStatusRow, 7, 3, 0, state.snowFlag);
  // Sounded even with the sounds off: it is the notice's only answer to B.
  pc.TONE(1000, 3);
  pc.WAITSECONDS(2);
  // The notice is not play: the hole clock goes on from where it stood.
  pc.SETCLOCK(state.lastClockReading);
  drawStatusRow(game.windows, game.state.snowFlag);
}

void courseTotalDisplay(Game& game) {
  GameState& state = game.state;
  if (state.forfeitFlag == 0) {
    // Minutes and seconds only: a course of an hour or more shows its hours at the end.
    const std::string& total = state.courseTotal;
    const std::string minutesAndSeconds = total.size() > 3 ? total.substr(3, 5) : std::string();
    game.pc.GPRINT("TOTAL:" + minutesAndSeconds, kStatusRow, 27, 3, 0, state.snowFlag);
  }
  if (state.forfeitFlag == 1) game.pc.GPRINT(" NO TOTAL TIME ", kStatusRow, 25, 3, 0, state.snowFlag);
}

}  // namespace quib
