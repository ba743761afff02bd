#include "flow/title_screen.h"

#include <string_view>

#include "flow/banner.h"
#include "host/pc.h"
#include "state/game.h"
#include "widgets/split.h"
#include "widgets/windows.h"

namespace quib {

namespace {

constexpr std::string_view kCreditLine = "QuibRoll remake, version 1.0, by the QuibRoll crew";
static_assert(kCreditLine.size() == 50, "the credit line is typed from column 21 to column 70");

}  // namespace

void titleScreen(Game& game) {
  Pc& pc = game.pc;
  pc.SETCOLORS(7, 1);
  pc.CLEARSCREEN();
  BANNER(pc, "QuibRoll", "", 5, 5, MAKEATTR(7, 1));
  pc.WAITSECONDS(2);
  // Typed one letter a tick. The state was just reset, so the snow flag is 0
  // and the line is typed with snow suppression on, whatever the settings say.
  for (std::size_t i = 0; i < kCreditLine.size(); ++i) {
    pc.TPRINT(kCreditLine.substr(i, 1), 20, static_cast<std::int16_t>(21 + i), 0, game.state.snowFlag);
    pc.WAITTICKS(1);
  }
  // The title cannot be cut short: keys typed now are thrown away.
  for (int n = 0; n < 30; ++n) {
    pc.POLLKEY();
    pc.WAITTICKS(2);
  }
  pc.WAITSECONDS(1);
  pc.TONE(1000, 1);
  SPLIT(pc);
}

}  // namespace quib
