// The course length, asked at the start of every game.
#include "menus/special_option_menu.h"

#include <string>

#include "host/pc.h"
#include "menus/menu_window.h"
#include "menus/screen_save.h"
#include "state/game.h"

namespace quib {

void specialOptionMenu(Game& game) {
  saveScreen(game);
  drawMenuWindow(game, " SPECIAL OPTION MENU ");
  printMenuLine(game, "INPUT ONE:", 12, 4);
  printMenuLine(game, " <1>=RANDOM 6 MAZES", 14, 14);
  printMenuLine(game, " <2>=ALL 12 MAZES", 15, 14);

  // Keys typed before the menu appeared count: there is no flush here.
  for (;;) {
    const std::string key = game.pc.GETKEY();
    if (key == "1") break;  // six holes: the hole end turns the index 0 into 7
    if (key == "2") {
      game.state.endOfCourseIndex = 13;
      break;
    }
  }

  restoreScreen(game);
  // The status box is framed once more over the restored copy, which already
  // holds it; the picture stays as it was.
  game.windows.CWINDOW(24, 2, 24, 39, 1, 1, 0, 0, 0, 0, "", game.state.snowFlag);
}

}  // namespace quib
