// The end of a course: its result, the best scores, and the question of
// another game.
#include "flow/course_end.h"

#include "host/pc.h"
#include "scores/best_scores_step.h"
#include "scores/score_displays.h"
#include "state/game.h"
#include "state/settings_files.h"
#include "widgets/status_row.h"
#include "widgets/time_strings.h"

namespace quib {

Flow courseEnd(Game& game) {
  GameState& state = game.state;
  Pc& pc = game.pc;
  const std::int16_t snow = state.snowFlag;

  state.initials.clear();
  pc.SETCOLORS(1, 1);
  pc.CLEARSCREEN();
  game.windows.CWINDOW(3, 4, 21, 37, 2, 1, 2, 0, 0, 0, "", snow);
  pc.GPRINT(" GAME COMPLETE ", 4, 6, 3, 2, snow);
  if (state.forfeitFlag == 1) {
    // A forfeited course shows no total and leaves the best scores alone.
    bestScoresDisplay(game);
    return Flow::AnotherGamePrompt;
  }
  pc.GPRINT(" TOTAL TIME FOR COURSE WAS ", 7, 6, 0, 2, snow);
  // From here on the total is h:mm:ss, the form the best scores keep; the
  // tens digit of the hours is dropped (a course never lasts ten hours).
  STRIP(state.courseTotal);
  if (state.courseTotal.size() > 7) state.courseTotal.erase(0, state.courseTotal.size() - 7);
  pc.GPRINT(state.courseTotal, 10, 16, 3, 2, snow);
  bestScoresStep(game);
  return Flow::AnotherGamePrompt;
}

Flow anotherGamePrompt(Game& game) {
  Pc& pc = game.pc;
  for (;;) {
    game.state.qualifiesFlag = 0;
    drawStatusRow(game.windows, game.state.snowFlag);
    pc.GPRINT(" ANOTHER GAME ? <Y/N> ", 24, 10, 2, 0, game.state.snowFlag);
    std::string key = pc.GETKEY();
    Pc::UPPERCASE(key);
    if (key == "Y") {
      // Only the sound flag goes across into the new game.
      writeSettingNumber(pc.files(), kSoundFile, game.state.soundFlag);
      game.state = GameState{};
      game.state.restartMarker = 1;
      return Flow::RestartEntry;
    }
    if (key == "N") return Flow::ExitScreen;
  }
}

}  // namespace quib
