// The copy of the play screen that every dialog of play draws over.
#include "menus/screen_save.h"

#include "host/pc.h"
#include "state/game.h"

namespace quib {

void saveScreen(Game& game) { game.pc.SAVESCREEN(game.state.saveArea, game.state.snowFlag); }

void restoreScreen(Game& game) { game.pc.RESTORESCREEN(game.state.saveArea, game.state.snowFlag); }

}  // namespace quib
