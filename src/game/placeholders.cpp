// Temporary: lets the tree link until the course and the play loop land. Delete with them.
#include "game/quibroll.h"
#include "play/play_loop.h"

namespace quib {
void runQuibRoll(Pc&) {}
}  // namespace quib
