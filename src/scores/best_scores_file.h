#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "state/settings_files.h"

namespace quib {

class DataFiles;
struct BestScore;
struct Game;
struct GameState;

// Reads QUIBROLL.DAT into slots 1 onwards of the best-scores table.
void loadBestScores(Game& game);

inline constexpr int kBestScoreSlots = 12;

// What an unused place in the table holds, in the file as on the screen.
inline constexpr std::string_view kEmptyInitials = "---";
inline constexpr std::string_view kEmptyTime = "0:00:00";
void makeEmptyEntry(BestScore& record);

struct RecordsRead {
  int count = 0;       // whole records put into the table
  bool whole = false;  // the file ended cleanly right after the last of them
};

// Reads records from the open file into slots 1 onwards until the file ends
// or slot `lastSlot` is filled. The file is read as far as it goes: a record
// that is cut short or damaged, or that could not be written back as it was
// read, ends the reading and leaves its slot as it was.
RecordsRead readBestScores(DataFiles& files, std::array<BestScore, 13>& table, int lastSlot);

struct TableOnDisk {
  bool there = false;     // QUIBROLL.DAT is there
  bool keepCopy = false;  // it holds more than the table keeps, or could not be read to its end
};

// The table as QUIBROLL.DAT holds it now, read into slots 1 onwards of a
// cleared table; the places among slots 1-5 that the file does not fill are
// empty entries. A file that is there but cannot be read ends the game.
TableOnDisk readTableAsItIsNow(DataFiles& files, std::array<BestScore, 13>& table);

// One line of the file: initials, comma, time, comma and the mazes as a number.
void writeBestScore(DataFiles& files, const BestScore& record);

}  // namespace quib
