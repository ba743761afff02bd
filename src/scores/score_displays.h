#pragma once

#include <cstdint>
#include <string>

namespace quib {

struct BestScore;
struct Game;

// The best scores: inside the course-end window (scores window flag 0), or in
// a window of their own waiting for a key (flag 1, from the play loop).
void bestScoresDisplay(Game& game);
void noScoresNotice(Game& game);
void courseTotalDisplay(Game& game);

// " 1:  ABC  0:12:34  6/MAZES ": one line of the best-scores display.
std::string scoreLine(std::int16_t slot, const BestScore& record);

}  // namespace quib
