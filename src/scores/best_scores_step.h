#pragma once

namespace quib {

struct Game;

// The best-scores step at the end of a course without a forfeit.
void bestScoresStep(Game& game);

}  // namespace quib
