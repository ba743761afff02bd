#pragma once

#include <cstdint>
#include <string_view>

namespace quib {

class DataFiles;
struct BestScore;
struct GameState;

inline constexpr std::string_view kBestScoresFile = "QUIBROLL.DAT";
inline constexpr int kBestScoreSlots = 12;

// What an unused place in the table holds, in the file as on the screen.
inline constexpr std::string_view kEmptyInitials = "---";
inline constexpr std::string_view kEmptyTime = "0:00:00";
void makeEmptyEntry(BestScore& record);

// Reads records from the open file into slots 1 onwards until the file ends
// or slot `lastSlot` is filled; gives the number of records read.
int readBestScores(DataFiles& files, GameState& state, int lastSlot);

// One line of the file: initials, comma, time, comma and the mazes as a number.
void writeBestScore(DataFiles& files, const BestScore& record);

}  // namespace quib
