#include "scores/best_scores_file.h"

#include <string>

#include "host/data_files.h"
#include "host/pc.h"
#include "state/game.h"
#include "widgets/time_strings.h"

namespace quib {

void makeEmptyEntry(BestScore& record) {
  record.initials = kEmptyInitials;
  record.time = kEmptyTime;
  record.mazes = 0;
}

namespace {

// A field that the game writes back as it was read: a quoted field may hold
// what an unquoted one cannot, and written back without its quotes it would
// read as something else.
bool writesBack(const std::string& field) {
  return field.find_first_of(",\r\n") == std::string::npos &&
         (field.empty() || (field.front() != ' ' && field.front() != '"'));
}

}  // namespace

RecordsRead readBestScores(DataFiles& files, std::array<BestScore, 13>& table, int lastSlot) {
  RecordsRead read;
  while (read.count < lastSlot) {
    auto initials = files.readStringIfAny();
    auto time = initials ? files.readStringIfAny() : std::nullopt;
    const auto mazes = time ? files.readIntIfAny() : std::nullopt;
    // The rewrite strips the times first.
    std::string stripped = time ? *time : std::string();
    STRIP(stripped);
    if (!mazes || !writesBack(*initials) || !writesBack(*time) || !writesBack(stripped)) return read;
    table[static_cast<std::size_t>(++read.count)] = BestScore{std::move(*initials), std::move(*time), *mazes};
    // The end of the file is only asked about after a whole record.
    if (files.ENDOFFILE()) break;
  }
  read.whole = files.ENDOFFILE();
  return read;
}

TableOnDisk readTableAsItIsNow(DataFiles& files, std::array<BestScore, 13>& table) {
  if (!files.readableIfThere(kBestScoresFile)) return {};
  table = {};
  files.OPENFILE(kBestScoresFile, DataFiles::Mode::Input);
  const RecordsRead read = readBestScores(files, table, kBestScoreSlots);
  files.CLOSEFILE();
  for (int slot = read.count + 1; slot <= 5; ++slot) makeEmptyEntry(table[static_cast<std::size_t>(slot)]);
  // The rewrite keeps five records; a sixth and later ones would be lost.
  return TableOnDisk{true, !read.whole || read.count > 5};
}

void writeBestScore(DataFiles& files, const BestScore& record) {
  files.WRITEITEM(record.initials);
  files.WRITEITEM(",");
  files.WRITEITEM(record.time);
  files.WRITEITEM(",");
  files.WRITEINTLINE(record.mazes);
}

void loadBestScores(Game& game) {
  DataFiles& files = game.pc.files();
  if (!files.FILEEXISTS(kBestScoresFile)) return;
  GameState& state = game.state;
  state.scoresFileFlag = 1;
  files.OPENFILE(kBestScoresFile, DataFiles::Mode::Input);
  // The game writes five records. Records past the twelve slots of the table
  // are left unread. A file cut short, or damaged part of the way through, is
  // read as far as it goes; empty entries take the place of the missing
  // records, so that a course can still qualify against it and the next
  // rewrite gives it the full five lines again (keeping a copy of the old
  // file first).
  const RecordsRead read = readBestScores(files, state.bestScores, kBestScoreSlots);
  files.CLOSEFILE();
  for (int slot = read.count + 1; slot <= 5; ++slot) makeEmptyEntry(state.bestScores[static_cast<std::size_t>(slot)]);
}

}  // namespace quib
