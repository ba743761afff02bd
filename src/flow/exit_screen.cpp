#include "flow/exit_screen.h"

#include <array>
#include <string_view>

#include "host/data_files.h"
#include "host/pc.h"
#include "state/game.h"
#include "state/settings_files.h"

namespace quib {

namespace {

// Rows 11 to 14 from column 8; each line ends before the frame's right side.
constexpr std::array<std::string_view, 4> kFarewell = {
    "QuibRoll 1.0, a remake of the 1989 arcade puzzle game.",
    "This remake was written in C++ by the QuibRoll crew.",
    "Your five best course times wait for you in QUIBROLL.DAT.",
    "May your pusher never rest and your ball find the hole.",
};
static_assert([] {
  for (const auto line : kFarewell) {
    if (line.size() > 70) return false;
  }
  return true;
}());

}  // namespace

Flow exitScreen(Game& game) {
  Pc& pc = game.pc;
  const std::int16_t snow = game.state.snowFlag;
  DataFiles& files = pc.files();
  // Nothing carries the sound setting out of the program.
  if (files.FILEEXISTS(kSoundFile)) files.DELETEFILE(kSoundFile);
  pc.TEXTSCREEN(80);
  pc.SETCOLORS(7, 0);
  pc.CLEARSCREEN();
  game.windows.WINDOW(3, 3, 21, 78, 2, 7, 0, 0, 0, 0, "", 0, snow);
  pc.TPRINT(" THANKS FOR PLAYING QUIBROLL...", 4, 8, 0, snow);
  for (std::size_t i = 0; i < kFarewell.size(); ++i) {
    pc.TPRINT(kFarewell[i], static_cast<std::int16_t>(11 + i), 8, 0, snow);
  }
  pc.TPRINT(" PRESS ANY KEY FOR DOS      ", 18, 8, 0, snow);
  // A key typed before the farewell appeared does not end the program.
  pc.FLUSHKEYS();
  pc.GETKEY();
  pc.SETCOLORS(7, 0);
  pc.CLEARSCREEN();
  return Flow::End;
}

}  // namespace quib
