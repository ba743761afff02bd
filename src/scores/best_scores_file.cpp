#include "scores/best_scores_file.h"

#include "game/game.h"
#include "scores/scores.h"

namespace quib {

void makeEmptyEntry(BestScore& record) {
  record.initials = kEmptyInitials;
  record.time = kEmptyTime;
  record.mazes = 0;
}

int readBestScores(DataFiles& files, GameState& state, int lastSlot) {
  // The end of the file is only asked about after a whole record, so a file
  // that stops inside one ends the game with the reader's message.
  int slot = 0;
  do {
    BestScore& record = state.bestScores[static_cast<std::size_t>(++slot)];
    record.initials = files.READSTRING();
    record.time = files.READSTRING();
    record.mazes = files.READINT();
  } while (!files.ENDOFFILE() && slot < lastSlot);
  return slot;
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
  // are left unread; a file cut short gets empty entries in place of the
  // missing ones, so that a course can still qualify against it and the next
  // rewrite gives it the full five lines again.
  const int read = readBestScores(files, state, kBestScoreSlots);
  files.CLOSEFILE();
  for (int slot = read + 1; slot <= 5; ++slot) makeEmptyEntry(state.bestScores[static_cast<std::size_t>(slot)]);
}

}  // namespace quib
