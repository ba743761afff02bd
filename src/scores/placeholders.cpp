// Temporary: lets the tree link until the scores and the title and exit screens land. Delete with them.
#include "game/screens.h"
#include "scores/scores.h"

namespace quib {
void titleScreen(Game&) {}
void BANNER(Pc&, std::string_view, std::string_view, std::int16_t, std::int16_t, std::int16_t) {}
Flow quitDialog(Game&) { return Flow::Play; }
Flow exitScreen(Game&) { return Flow::End; }
}  // namespace quib
