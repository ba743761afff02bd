// P during play: a small box that waits for any key with the hole clock held.
#include "menus/pause_box.h"

#include "host/pc.h"
#include "state/game.h"

namespace quib {

void pauseBox(Game& game) {
  GameState& s = game.state;
  game.windows.CWINDOW(11, 15, 11, 26, 1, 1, 2, 0, 0, 0, "", s.snowFlag);
  game.pc.GPRINT(" PAUSED ", 11, 17, 3, 0, s.snowFlag);
  // The clock is read only once the box is up, so drawing it counts towards the hole.
  s.lastClockReading = game.pc.READCLOCK();
  game.pc.FLUSHKEYS();
  game.pc.GETKEY();
  game.pc.SETCLOCK(s.lastClockReading);
}

}  // namespace quib
