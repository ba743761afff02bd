// H during play: the key assignments, with a compass of the direction keys.
#include "menus/help_menu.h"

#include <string>

#include "host/pc.h"
#include "state/game.h"

namespace quib {

namespace {

constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;
constexpr char kRightArrow = 26;
constexpr char kLeftArrow = 27;

}  // namespace

void helpMenu(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  // Unlike the pause box, the clock is read before anything is drawn.
  s.lastClockReading = pc.READCLOCK();
  game.windows.CWINDOW(3, 4, 21, 37, 2, 1, 2, 0, 0, 0, "", s.snowFlag);
  game.windows.CWINDOW(5, 6, 19, 35, 1, 1, 2, 0, 0, 0, " HELP MENU ", s.snowFlag);

  // The lines go out in the game's own order, not top to bottom.
  pc.GPRINT("N = NEXT HOLE", 13, 8, 0, 2, s.snowFlag);
  pc.GPRINT("H = HELP MENU    DIRECTIONS", 9, 8, 0, 2, s.snowFlag);
  pc.GPRINT("P = PAUSE GAME", 11, 8, 0, 2, s.snowFlag);
  pc.GPRINT("I = INSTRUCTIONS", 7, 8, 0, 2, s.snowFlag);
  pc.GPRINT("T = TOGGLE SOUND", 15, 8, 0, 2, s.snowFlag);
  pc.GPRINT("+ = ESCAPE IF TRAPED", 17, 8, 0, 2, s.snowFlag);
  pc.GPRINT("B = BEST SCORES  O = OPTIONS", 19, 8, 0, 2, s.snowFlag);
  // Row 21 lies between the inner box's bottom frame and the outer one's.
  pc.GPRINT(" Q = QUIT GAME / NEW GAME ", 21, 8, 1, 2, s.snowFlag);

  // The compass under "DIRECTIONS", centred on row 13, column 30.
  pc.GPRINT("E", 11, 30, 3, 2, s.snowFlag);
  pc.GPRINT(std::string(1, kUpArrow), 12, 30, 3, 2, s.snowFlag);
  pc.GPRINT(std::string(1, kDownArrow), 14, 30, 3, 2, s.snowFlag);
  pc.GPRINT(std::string{'S', kLeftArrow, ' ', kRightArrow, 'F'}, 13, 28, 3, 2, s.snowFlag);
  pc.GPRINT("D", 15, 30, 3, 2, s.snowFlag);

  pc.FLUSHKEYS();
  pc.GETKEY();
  pc.SETCLOCK(s.lastClockReading);
}

}  // namespace quib
