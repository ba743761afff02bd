// N during play: give up the hole, at the price of the course's best-score entry.
#include "menus/forfeit_dialog.h"

#include <string>

#include "host/pc.h"
#include "menus/screen_save.h"
#include "state/game.h"

namespace quib {

bool forfeitDialog(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  s.lastClockReading = pc.READCLOCK();
  game.windows.CWINDOW(6, 3, 18, 38, 2, 1, 2, 0, 0, 1, "", s.snowFlag);
  pc.GPRINT("YOU WILL FORFEIT THIS HOLE AND", 7, 5, 0, 2, s.snowFlag);
  pc.GPRINT("NOT BE ELIGIBLE FOR BEST TIME", 9, 5, 0, 2, s.snowFlag);
  pc.GPRINT("SCORES. IS THIS WHAT YOU WANT?", 11, 5, 0, 2, s.snowFlag);
  pc.GPRINT("SELECT ONE:", 14, 5, 0, 2, s.snowFlag);
  pc.GPRINT("     <Y>=YES  <N>=NO (CONTINUE)", 17, 5, 0, 2, s.snowFlag);

  for (;;) {
    pc.FLUSHKEYS();
    std::string key = pc.GETKEY();
    Pc::UPPERCASE(key);
    if (key == "Y") {
      // The hole ends as if completed, and the time spent here counts.
      s.forfeitFlag = 1;
      restoreScreen(game);
      return true;
    }
    if (key == "N") {
      restoreScreen(game);
      pc.SETCLOCK(s.lastClockReading);
      return false;
    }
  }
}

}  // namespace quib
