// Temporary: lets the tree link until the mazes land. Delete with them.
#include "mazes/maze.h"

namespace quib {
void DRAWMAZE(Pc&, Windows&, std::int16_t, std::int16_t, MazeStart&) {}
void DRAWARC(Pc&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void DRAWARC(Pc&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, float, float) {}
}  // namespace quib
