// T during play: a one-second note of the sound state that the key is about to set.
#include "menus/sound_message.h"

#include "host/pc.h"
#include "menus/screen_save.h"
#include "state/game.h"

namespace quib {

void soundMessage(Game& game) {
  GameState& s = game.state;
  saveScreen(game);
  game.windows.CWINDOW(11, 14, 11, 27, 1, 1, 2, 0, 0, 0, "", s.snowFlag);
  // The play loop toggles the flag after this returns, so the message names the
  // state to come: sounds off now (1) means they are about to come on. Any
  // other flag (only a hand-edited TEMPQUIB.DAT holds one) leaves the box empty.
  if (s.soundFlag == 1) {
    game.pc.GPRINT(" SOUND ON ", 11, 15, 3, 0, s.snowFlag);
  } else if (s.soundFlag == 0) {
    game.pc.GPRINT(" SOUND OFF ", 11, 15, 3, 0, s.snowFlag);
  }
  // This second is not held: it counts towards the hole.
  game.pc.WAITSECONDS(1);
  restoreScreen(game);
  game.pc.FLUSHKEYS();
}

}  // namespace quib
