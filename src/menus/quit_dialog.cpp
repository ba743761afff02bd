#include "menus/quit_dialog.h"

#include "host/pc.h"
#include "state/game.h"
#include "state/settings_files.h"

namespace quib {

namespace {

void drawQuitWindow(Game& game) { game.windows.CWINDOW(12, 3, 12, 38, 2, 1, 0, 0, 0, 0, "", game.state.snowFlag); }

}  // namespace

Flow quitDialog(Game& game) {
  Pc& pc = game.pc;
  drawQuitWindow(game);
  pc.GPRINT("<Q>UIT    <C>ONTINUE    <N>EW GAME", 12, 4, 3, 0, game.state.snowFlag);
  std::string key = pc.GETKEY();
  Pc::UPPERCASE(key);
  if (key == "Q") return Flow::ExitScreen;
  if (key != "N") return Flow::Play;  // C, or any other key, goes on with the hole

  drawQuitWindow(game);
  pc.GPRINT("  BEGINNING NEW GAME ", 12, 10, 3, 0, game.state.snowFlag);
  pc.TONE(1000, 0.5);  // sounded even with the sounds off
  // The sound flag is the one setting that lives only in the game state; it
  // crosses the reset in TEMPQUIB.DAT.
  writeSettingNumber(pc.files(), kSoundFile, game.state.soundFlag);
  game.state = GameState{};
  pc.FLUSHKEYS();
  game.state.restartMarker = 1;
  return Flow::RestartEntry;
}

}  // namespace quib
