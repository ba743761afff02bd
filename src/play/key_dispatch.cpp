// The play keys. Every test is made against the frame's one key, in the
// order the game always made them.
#include "play/key_dispatch.h"

#include <string>
#include <string_view>

#include "host/pc.h"
#include "menus/forfeit_dialog.h"
#include "menus/help_menu.h"
#include "menus/instructions_viewer.h"
#include "menus/option_menu.h"
#include "menus/pause_box.h"
#include "menus/quit_dialog.h"
#include "menus/screen_save.h"
#include "menus/sound_message.h"
#include "scores/score_displays.h"
#include "state/game.h"

namespace quib {

namespace {

// A dialog drawn over a copy of the play screen; the keys pressed while it
// was open are not meant for the pusher.
template <typename Dialog>
void overSavedScreen(Game& game, Dialog dialog) {
  saveScreen(game);
  dialog();
  restoreScreen(game);
  game.pc.FLUSHKEYS();
}

// The same, with the hole clock held: what these dialogs take does not count.
template <typename Dialog>
void overSavedScreenClockHeld(Game& game, Dialog dialog) {
  GameState& s = game.state;
  s.lastClockReading = game.pc.READCLOCK();
  overSavedScreen(game, dialog);
  game.pc.SETCLOCK(s.lastClockReading);
}

// The arrow keys steer as E, D, S and F do. The game read them as the two
// characters code 0 and the scan code, which matched none of its one-letter
// keys; every other extended key still matches nothing.
constexpr std::string_view kUpArrow{"\0\x48", 2};     // scan code 72
constexpr std::string_view kDownArrow{"\0\x50", 2};   // 80
constexpr std::string_view kLeftArrow{"\0\x4B", 2};   // 75
constexpr std::string_view kRightArrow{"\0\x4D", 2};  // 77

}  // namespace

Flow dispatchKey(Game& game) {
  GameState& s = game.state;
  Pc& pc = game.pc;
  const std::string key = s.key;

  if (key == "E" || key == kUpArrow) s.pusherDirection = 1;
  if (key == "D" || key == kDownArrow) s.pusherDirection = 2;
  if (key == "F" || key == kRightArrow) s.pusherDirection = 4;
  if (key == "O") optionMenu(game);  // it saves, restores, flushes and holds the clock itself
  if (key == "S" || key == kLeftArrow) s.pusherDirection = 3;
  if (key == "P") overSavedScreen(game, [&] { pauseBox(game); });
  if (key == "H") overSavedScreen(game, [&] { helpMenu(game); });
  if (key == "T") {
    // The message names the state about to be set; its second counts.
    soundMessage(game);
    s.soundFlag = s.soundFlag == 1 ? 0 : 1;
  }
  if (key == "N") {
    // A declined forfeit restores the screen and the clock itself and play
    // resumes at the redraw, still with this key.
    saveScreen(game);
    return forfeitDialog(game) ? Flow::HoleEnd : Flow::Play;
  }
  if (key == "B") {
    if (s.scoresFileFlag == 0) {
      overSavedScreen(game, [&] { noScoresNotice(game); });
    } else {
      overSavedScreenClockHeld(game, [&] {
        s.scoresWindowFlag = 1;
        bestScoresDisplay(game);
      });
    }
  }
  if (key == "I") {
    overSavedScreenClockHeld(game, [&] { instructionsViewer(game, s.ballImage, s.pusherImage, s.holeImage); });
  }
  if (key == "Q") {
    s.lastClockReading = pc.READCLOCK();
    saveScreen(game);
    const Flow next = quitDialog(game);
    // Quit and NEW GAME leave the hole for good; NEW GAME has already reset
    // the state, so nothing more of this frame may run.
    if (next != Flow::Play) return next;
    restoreScreen(game);
    pc.SETCLOCK(s.lastClockReading);
    pc.FLUSHKEYS();
  }
  return Flow::Play;
}

}  // namespace quib
