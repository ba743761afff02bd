/*
 * Announces a place in the top five and collects three initials. The two steps share the cursor:
 * announceTopFive leaves it on the first blank, and enterInitials starts there without setting it,
 * so the announcement must come first.
 */
#include "scores/initials_entry.h"

#include <string>

#include "host/pc.h"
#include "state/game.h"

namespace quib {

namespace {

constexpr std::int16_t kEntryRow = 13;
constexpr std::int16_t kEntryColumn = 34;

void showEmptyInitials(Pc& pc) {
  pc.SETCURSOR(kEntryRow, kEntryColumn);
  pc.CURSORPRINT("___");
  pc.SETCURSOR(kEntryRow, kEntryColumn);
}

}  // namespace

void announceTopFive(Game& game) {
  Pc& pc = game.pc;
  const std::int16_t snow = game.state.snowFlag;
  for (std::int16_t i = 1; i <= 5; ++i) {
    // 32 blanks from column 5 reach column 36, so they also wipe the underscores at 34-36.
    pc.GPRINT(std::string(32, ' '), kEntryRow, 5, 3, 2, snow);
    pc.GPRINT("YOU'RE IN TOP 5 !  INITIALS", kEntryRow, 5, 3, 2, snow);
    showEmptyInitials(pc);
    if (game.state.soundFlag == 0) pc.TONE(static_cast<std::int16_t>(200 * i), 1);
    pc.WAITTICKS(4);
  }
  pc.FLUSHKEYS();
}

void enterInitials(Game& game) {
  Pc& pc = game.pc;
  GameState& state = game.state;
  state.initials.clear();
  state.initialsCount = 0;
  while (state.initialsCount < 3) {
    std::string key = pc.GETKEY();
    Pc::UPPERCASE(key);
    // An empty key gives 0 here too, as key[0] of an empty string is the null character.
    const auto code = static_cast<std::uint8_t>(key[0]);
    if (code == 0 || code == 8) {
      // No single letter can be taken back: backspace starts the three again,
      // with its click whatever the sound flag says.
      state.initials.clear();
      state.initialsCount = 0;
      pc.TONE(100, 0.5);
      showEmptyInitials(pc);
    } else if (code >= 'A' && code <= 'Z') {
      pc.CURSORPUT(key.substr(0, 1));
      state.initials += key[0];
      ++state.initialsCount;
    }
  }
}

}  // namespace quib
