#include "scores/best_scores_step.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/data_files.h"
#include "host/pc.h"
#include "scores/best_scores_file.h"
#include "scores/initials_entry.h"
#include "scores/score_displays.h"
#include "state/game.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

// Stands in for an empty entry while the table is sorted, so that the empty
// entries sort after every real total. (A real total of two hours would be
// taken for an empty one; no course of twelve eight-minute holes comes near.)
constexpr std::string_view kSortsLast = "2:00:00";
// Stands in for an empty entry in the qualification test: any total beats it.
constexpr std::string_view kBeatenByAny = "2:99:99";

BestScore& slot(GameState& state, int k) { return state.bestScores[static_cast<std::size_t>(k)]; }

// h:mm:ss read as the number hmmss, the colons dropped. A time of another
// form is read as it comes: the characters at those places up to the first
// that is not a digit, blanks passed over, no digits at all giving 0. The
// value is held wider than 16 bits, so that a time past 3:27:59 from an
// edited file compares as the larger instead of wrapping round to a negative.
std::int32_t hmmssValue(std::string time) {
  STRIP(time);
  std::string digits;
  for (const std::size_t at : {0u, 2u, 3u, 5u, 6u}) {
    if (at < time.size()) digits += time[at];
  }
  std::int32_t value = 0;
  bool negative = false;
  bool started = false;
  for (const char c : digits) {
    if (c == ' ') continue;
    if (!started && (c == '-' || c == '+')) {
      negative = c == '-';
      started = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      started = true;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

// Byte by byte as unsigned values; a string that begins the other is the lesser.
bool timeIsLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Only the fifth place is compared, and a total equal to it does not enter.
// An empty fifth place is beaten by every total, 0:00:00 included: only the
// table's time stands in for the empty entry, the total is taken as it is.
bool courseQualifies(GameState& state, const std::string& total) {
  std::string fifth = slot(state, 5).time;
  STRIP(fifth);
  if (fifth == kEmptyTime) fifth = kBeatenByAny;
  return hmmssValue(total) < hmmssValue(fifth);
}

// Slots 1-6 in descending order of time, slot 6 the best. Equal times are
// never exchanged, so a new total in slot 6 stays after (better than) an
// equal older one.
void sortSlotsOneToSix(GameState& state) {
  for (int i = 2; i <= 7; ++i) {
    for (int j = 6; j >= i; --j) {
      if (timeIsLess(slot(state, j - 1).time, slot(state, j).time)) std::swap(slot(state, j - 1), slot(state, j));
    }
  }
}

// Slot 6 taken into slots 1-6 with the game's sort; slot 1, the slowest of
// the six, then drops out when slots 6 to 2 are written.
void sortInSlotSix(GameState& state, const BestScore& record) {
  slot(state, 6) = record;
  for (int k = 1; k <= 5; ++k) {
    std::string& time = slot(state, k).time;
    STRIP(time);
    if (time == kEmptyTime) time = kSortsLast;
  }
  sortSlotsOneToSix(state);
  for (int k = 1; k <= 6; ++k) {
    std::string& time = slot(state, k).time;
    if (time == kSortsLast) time = kEmptyTime;
  }
}

// The course's record goes into the table as the file holds it now, not as
// it was when the game began: other games on the same folder may have
// written theirs meanwhile. Under the lock the file is read, the record is
// placed by the game's own rules and the file is written, so that games
// finishing together take their turns and every score is kept. The table
// in memory is then the one in the file.
void bringIntoTable(Game& game, const BestScore& record) {
  GameState& state = game.state;
  DataFiles& files = game.pc.files();
  const DataFiles::Lock held = files.lock(kBestScoresLock, kBestScoresFile);
  const TableOnDisk onDisk = readTableAsItIsNow(files, state.bestScores);
  if (!onDisk.there) {
    // The first table: this course first, four empty entries after it.
    for (int k = 1; k <= 5; ++k) makeEmptyEntry(slot(state, k));
    slot(state, 1) = record;
    files.OPENFILE(kBestScoresFile, DataFiles::Mode::Output);
    for (int k = 1; k <= 5; ++k) writeBestScore(files, slot(state, k));
    files.CLOSEFILE();
    return;
  }
  // Faster courses of other games may have filled the table meanwhile.
  if (!courseQualifies(state, record.time)) return;
  if (onDisk.keepCopy) files.copyFile(kBestScoresFile, kBestScoresCopy);
  sortInSlotSix(state, record);
  files.OPENFILE(kBestScoresFile, DataFiles::Mode::Output);
  for (int k = 6; k >= 2; --k) writeBestScore(files, slot(state, k));
  files.CLOSEFILE();
  files.OPENFILE(kBestScoresFile, DataFiles::Mode::Input);
  readBestScores(files, state.bestScores, 5);
  files.CLOSEFILE();
}

BestScore courseRecord(const GameState& state, const std::string& total) {
  return BestScore{state.initials, total, static_cast<std::int16_t>(state.endOfCourseIndex - 1)};
}

void enterIntoTable(Game& game, const std::string& total) {
  GameState& state = game.state;
  bestScoresDisplay(game);
  if (!courseQualifies(state, total)) return;
  state.qualifiesFlag = 1;
  game.pc.WAITSECONDS(2);
  announceTopFive(game);
  enterInitials(game);
  bringIntoTable(game, courseRecord(state, total));
  bestScoresDisplay(game);
}

// Without a file every course enters, first of five.
void startTable(Game& game, const std::string& total) {
  GameState& state = game.state;
  for (int k = 1; k <= 5; ++k) makeEmptyEntry(slot(state, k));
  bestScoresDisplay(game);
  announceTopFive(game);
  enterInitials(game);
  bringIntoTable(game, courseRecord(state, total));
  bestScoresDisplay(game);
}

}  // namespace

void bestScoresStep(Game& game) {
  // The course total as h:mm:ss: the tens digit of the hours is not kept.
  std::string total = game.state.courseTotal;
  STRIP(total);
  if (total.size() > 7) total.erase(0, total.size() - 7);
  if (game.state.scoresFileFlag == 1) {
    enterIntoTable(game, total);
  } else {
    startTable(game, total);
  }
}

}  // namespace quib
