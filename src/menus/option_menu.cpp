// O during play: the speed count and snow suppression, kept in their settings files.
#include "menus/option_menu.h"

#include <cstdint>
#include <string>

#include "host/data_files.h"
#include "host/pc.h"
#include "menus/menu_window.h"
#include "menus/screen_save.h"
#include "menus/speed_choices.h"
#include "state/game.h"
#include "state/settings_files.h"

namespace quib {

namespace {

std::string readMenuKey(Pc& pc) {
  pc.FLUSHKEYS();
  std::string key = pc.GETKEY();
  Pc::UPPERCASE(key);
  return key;
}

// Each page replaces the main page in the same box, after a short pause and a
// flush, so that the repeats of a key held down on the main page are not
// taken as the page's answer.
void openPage(Game& game) {
  game.pc.WAITTICKS(3);
  game.pc.FLUSHKEYS();
  drawMenuWindow(game, " OPTION MENU ");
}

void speedPage(Game& game) {
  openPage(game);
  printMenuLine(game, "INPUT NUMBER FOR SPEED", 12, 4);
  printMenuLine(game, "1=MUCH SLOWER    2=SLOWER", 14, 4);
  printMenuLine(game, "3=FASTER         4=MUCH FASTER", 15, 4);
  printMenuLine(game, "5=ABORT TO GAME", 16, 4);

  // One try only: any key but 1 to 4 leaves the speed as it was.
  const std::string key = readMenuKey(game.pc);
  const std::int16_t s = game.state.speedCount;
  std::int16_t count;
  if (key == "1") {
    count = muchSlower(s);
  } else if (key == "2") {
    count = slower(s);
  } else if (key == "3") {
    count = faster(s);
  } else if (key == "4") {
    count = muchFaster(s);
  } else {
    return;
  }
  game.state.speedCount = count;
  writeSettingNumber(game.pc.files(), kSpeedFile, count);
}

void snowPage(Game& game) {
  openPage(game);
  printMenuLine(game, "DO YOU WANT SNOW SUPPRESSION ?", 12, 4);
  printMenuLine(game, "<Y>ES   <N>O    <A>BORT TO GAME", 14, 3);

  const std::string key = readMenuKey(game.pc);
  DataFiles& files = game.pc.files();
  if (key == "Y") {
    files.OPENFILE(kSnowFile, DataFiles::Mode::Output);
    files.WRITELINE("SNOW SUPPRESSION ON");
    files.CLOSEFILE();
    game.state.snowFlag = 0;
  } else if (key == "N") {
    game.state.snowFlag = -1;
    if (files.FILEEXISTS(kSnowFile)) files.DELETEFILE(kSnowFile);
  }
}

}  // namespace

void optionMenu(Game& game) {
  GameState& s = game.state;
  s.savedClockReading = game.pc.READCLOCK();
  saveScreen(game);
  drawMenuWindow(game, " OPTION MENU ");
  printMenuLine(game, "INPUT NUMBER TO CHANGE", 12, 4);
  printMenuLine(game, "1 = CHANGE SPEED", 14, 10);
  printMenuLine(game, "2 = SNOW SUPPRESSION", 15, 10);
  printMenuLine(game, "3 = ABORT BACK TO GAME", 16, 10);

  for (;;) {
    const std::string key = readMenuKey(game.pc);
    if (key == "1") {
      speedPage(game);
      break;
    }
    if (key == "2") {
      snowPage(game);
      break;
    }
    if (key == "3") break;
  }

  // A snow setting just chosen already paces this copy.
  restoreScreen(game);
  game.pc.FLUSHKEYS();
  game.pc.SETCLOCK(s.savedClockReading);
}

}  // namespace quib
