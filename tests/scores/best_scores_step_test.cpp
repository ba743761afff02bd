/*
 * Plays the end of a course against a table file and checks whether the total enters, where it is
 * placed, what the file and the screen then hold and which tones sound. CourseEnd keeps the order
 * the step needs: load the table, set the total and the hole index, queue the initials, then run
 * bestScoresStep(). Most checks compare the whole file byte for byte and then the screen against
 * that file. The last two tests bring in another game's table, so the course must be placed by
 * what the file holds at the end and not by what was loaded at the start.
 */
#include "scores/best_scores_step.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/data_files.h"
#include "host/pc.h"
#include "scores/best_scores_file.h"
#include "scores/score_displays.h"
#include "state/game.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::record;
// An unused place as the file holds it. Its 0:00:00 would be the best time of all if it were read
// as a total, so the step has to rank it behind every real one.
const std::string kEmpty = record("---", "0:00:00", 0);

// A full table, fastest first: a total has to be below 0:30:00 to enter it.
const std::string kFiveReal = record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) + record("CCC", "0:20:00", 12) +
                              record("DDD", "0:25:00", 6) + record("EEE", "0:30:00", 6);
// The fifth place is empty here, so even a total slower than both real ones, such as 0:45:00,
// enters.
const std::string kTwoReal = record("AAA", "0:10:00", 6) + record("BBB", "0:30:00", 6) + kEmpty + kEmpty + kEmpty;

// A course ends on a fresh machine: the table was loaded at the start of the
// game, the initials are typed long after the announcement has flushed the
// keyboard.
struct CourseEnd {
  CourseEnd() {
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = -1;
  }

  // The keys arrive by the machine's clock, a second apart: N at 11 s, E at 12 s and W at 13 s for
  // the default. An empty `typed` queues nothing, for totals that must not lead to the entry.
  void finish(const std::string& total, int mazes, const std::string& typed = "NEW") {
    loadBestScores(game);
    game.state.courseTotal = total;
    // The index stands one past the last hole: 7 after six mazes, 13 after twelve. The record
    // written must show 6 or 12 again.
    game.state.endOfCourseIndex = static_cast<std::int16_t>(mazes + 1);
    Nanos at = 10 * kSecond;
    for (const char c : typed) machine.platform.press(c, at += kSecond);
    bestScoresStep(game);
  }
  std::filesystem::path path() const { return machine.directory / "QUIBROLL.DAT"; }
  void plant(const std::string& bytes) const { testing::writeBytes(path(), bytes); }
  std::string file() const { return testing::readBytes(path()); }
  std::vector<int> toneHertz() const {
    std::vector<int> hertz;
    for (const Tone& t : machine.platform.tones) hertz.push_back(t.hertz);
    return hertz;
  }
  // No tone at all gives -1, because 0 is a real start: the announcement begins there when there
  // was no file.
  Nanos firstToneAt() const { return machine.platform.tones.empty() ? -1 : machine.platform.tones.front().start; }
  // The table on the screen is the file read back.
  void expectTableShows(const std::string& bytes) const {
    // Cuts `bytes` at each line end and holds line k against slot k in memory and against its row
    // on the screen, 15 for the first to 19 for the fifth. `bytes` must hold at least five whole
    // records, or the cuts go astray.
    std::size_t at = 0;
    for (std::int16_t k = 1; k <= 5; ++k) {
      const std::size_t end = bytes.find("\r\n", at);
      const std::string line = bytes.substr(at, end - at);
      at = end + 2;
      const BestScore& shown = game.state.bestScores[static_cast<std::size_t>(k)];
      // Putting the slot back into its file form lets one comparison cover the initials, the time
      // and the mazes.
      EXPECT_EQ(record(shown.initials, shown.time, shown.mazes), line + "\r\n") << "slot " << k;
      const std::string text = scoreLine(k, shown);
      EXPECT_EQ(testing::playText(machine.pc, 14 + k, 10, static_cast<int>(text.size()), 3, 2), text)
          << "row " << 14 + k;
    }
  }

  testing::TestMachine machine;
  Game game{machine.pc};
};

TEST(BestScoresStep, TheFirstCourseWithoutAFileEntersWhateverItsTime) {
  struct Case {
    const char* total;
    int mazes;
    std::string bytes;
  };
  // The total 00:20:00 must reach the file as 0:20:00, the same as the case before it: the hour is
  // stored with one digit.
  for (const Case& c :
       {Case{"0:20:00", 6, record("NEW", "0:20:00", 6)}, Case{"00:20:00", 6, record("NEW", "0:20:00", 6)},
        Case{"1:35:59", 12, record("NEW", "1:35:59", 12)}}) {
    SCOPED_TRACE(c.total);
    CourseEnd course;
    course.finish(c.total, c.mazes);
    EXPECT_EQ(course.file(), c.bytes + kEmpty + kEmpty + kEmpty + kEmpty);
    course.expectTableShows(course.file());
    EXPECT_EQ(course.game.state.initials, "NEW");
    EXPECT_EQ(course.toneHertz(), (std::vector<int>{200, 400, 600, 800, 1000}));
    // Without a file the announcement follows the table at once.
    EXPECT_EQ(course.firstToneAt(), 0);
  }
}

// The fifth time of kFiveReal is 0:30:00 as well, and only a lower total enters. The file, the
// flag and the silence show that nothing was entered, while the table is still drawn.
TEST(BestScoresStep, ATotalEqualToTheFifthDoesNotEnter) {
  CourseEnd course;
  course.plant(kFiveReal);
  course.finish("0:30:00", 6, "");  // no key is there to be read: none may be asked for
  EXPECT_EQ(course.file(), kFiveReal);
  EXPECT_EQ(course.game.state.qualifiesFlag, 0);
  EXPECT_TRUE(course.machine.platform.tones.empty());
  course.expectTableShows(kFiveReal);
  EXPECT_EQ(testing::playText(course.machine.pc, 13, 8, 14, 0, 2), " BEST SCORES: ");
}

TEST(BestScoresStep, AQualifyingTotalIsSortedIntoTheFile) {
  struct Case {
    const char* name;
    std::string before;
    const char* total;
    int mazes;
    std::string after;
  };
  // The new record goes before the first one whose time is not lower, and a sixth record falls off
  // the end: 0:15:00 lands between AAA at 0:10:00 and BBB at 0:15:00, and EEE is gone. In the case
  // of the overlong fifth time, 3:30:00 read as plain digits is 33000, above the signed
  // sixteen-bit limit of 32767, though its 12600 seconds would fit. ZZZ must still be the one to
  // drop out.
  const std::vector<Case> cases = {
      {"better than all: the old fifth goes", kFiveReal, "0:05:00", 6,
       record("NEW", "0:05:00", 6) + record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) +
           record("CCC", "0:20:00", 12) + record("DDD", "0:25:00", 6)},
      {"equal to the second: placed before it", kFiveReal, "0:15:00", 6,
       record("AAA", "0:10:00", 6) + record("NEW", "0:15:00", 6) + record("BBB", "0:15:00", 6) +
           record("CCC", "0:20:00", 12) + record("DDD", "0:25:00", 6)},
      {"a second better than the fifth", kFiveReal, "0:29:59", 6,
       record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) + record("CCC", "0:20:00", 12) +
           record("DDD", "0:25:00", 6) + record("NEW", "0:29:59", 6)},
      {"twelve holes ranked against six by time alone", kFiveReal, "0:12:00", 12,
       record("AAA", "0:10:00", 6) + record("NEW", "0:12:00", 12) + record("BBB", "0:15:00", 6) +
           record("CCC", "0:20:00", 12) + record("DDD", "0:25:00", 6)},
      {"between two real entries, before the empty ones", kTwoReal, "0:20:00", 6,
       record("AAA", "0:10:00", 6) + record("NEW", "0:20:00", 6) + record("BBB", "0:30:00", 6) + kEmpty + kEmpty},
      {"after two real entries, still before the empty ones", kTwoReal, "0:45:00", 6,
       record("AAA", "0:10:00", 6) + record("BBB", "0:30:00", 6) + record("NEW", "0:45:00", 6) + kEmpty + kEmpty},
      {"a total of no time at all still beats an empty fifth place", kTwoReal, "0:00:00", 6,
       record("NEW", "0:00:00", 6) + record("AAA", "0:10:00", 6) + record("BBB", "0:30:00", 6) + kEmpty + kEmpty},
      {"an hour and more beats an empty table", kEmpty + kEmpty + kEmpty + kEmpty + kEmpty, "1:10:00", 12,
       record("NEW", "1:10:00", 12) + kEmpty + kEmpty + kEmpty + kEmpty},
      {"a two-record file is filled up with empty entries", record("AAA", "0:10:00", 6) + record("BBB", "0:30:00", 6),
       "0:20:00", 6,
       record("AAA", "0:10:00", 6) + record("NEW", "0:20:00", 6) + record("BBB", "0:30:00", 6) + kEmpty + kEmpty},
      {"a fifth time too long for sixteen bits is still beaten",
       record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) + record("CCC", "0:20:00", 6) +
           record("DDD", "0:25:00", 6) + record("ZZZ", "3:30:00", 6),
       "0:20:00", 6,
       record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) + record("NEW", "0:20:00", 6) +
           record("CCC", "0:20:00", 6) + record("DDD", "0:25:00", 6)},
      {"times stored with blanks are trimmed",
       record("AAA", "0:10:00 ", 6) + record("BBB", "0:15:00", 6) + kEmpty + kEmpty + kEmpty, "0:12:00", 6,
       record("AAA", "0:10:00", 6) + record("NEW", "0:12:00", 6) + record("BBB", "0:15:00", 6) + kEmpty + kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseEnd course;
    course.plant(c.before);
    course.finish(c.total, c.mazes);
    EXPECT_EQ(course.file(), c.after);
    EXPECT_EQ(course.game.state.qualifiesFlag, 1);
    course.expectTableShows(c.after);
    EXPECT_EQ(course.toneHertz(), (std::vector<int>{200, 400, 600, 800, 1000}));
    // The table stands for two seconds before the announcement.
    EXPECT_EQ(course.firstToneAt(), tickBoundary(36));
  }
}

// The total against the fifth place, one digit apart at each of the five
// places of h:mm:ss, a step lower and a step higher: every digit counts, the
// hour's most, and only a total strictly below the fifth enters.
TEST(BestScoresStep, EveryDigitOfTheTotalCountsAgainstTheFifth) {
  struct Case {
    const char* fifth;
    const char* total;
    bool enters;
  };
  // In the first ten pairs the two times differ in a single digit, so no other digit can decide
  // the case. The later pairs include carries: 0:29:59 is below 0:30:00 although its last three
  // digits are higher, so the leading digits must weigh more.
  const Case cases[] = {
      {"1:33:33", "0:33:33", true}, {"1:33:33", "2:33:33", false},  // the hour
      {"1:33:33", "1:23:33", true}, {"1:33:33", "1:43:33", false},  // the tens of the minutes
      {"1:33:33", "1:32:33", true}, {"1:33:33", "1:34:33", false},  // the minutes
      {"1:33:33", "1:33:23", true}, {"1:33:33", "1:33:43", false},  // the tens of the seconds
      {"1:33:33", "1:33:32", true}, {"1:33:33", "1:33:34", false},  // the seconds
      {"0:29:59", "0:29:58", true}, {"0:29:59", "0:29:59", false},  // the units alone; equal
      {"0:30:00", "0:29:59", true}, {"0:29:59", "0:30:00", false},  // every digit otherwise
      {"1:00:00", "0:59:59", true}, {"0:59:59", "1:00:00", false},
  };
  // These four are faster than every total tried, the lowest being 0:29:58. NEW can therefore only
  // take the fifth place, and EEE is the one record that can drop out.
  const std::string firstFour = record("AAA", "0:01:00", 6) + record("BBB", "0:02:00", 6) +
                                record("CCC", "0:03:00", 6) + record("DDD", "0:04:00", 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.total << " against a fifth place of " << c.fifth);
    const std::string before = firstFour + record("EEE", c.fifth, 6);
    CourseEnd course;
    course.plant(before);
    course.finish(c.total, 6, c.enters ? "NEW" : "");
    EXPECT_EQ(course.game.state.qualifiesFlag, c.enters ? 1 : 0);
    EXPECT_EQ(course.file(), c.enters ? firstFour + record("NEW", c.total, 6) : before);
  }
}

TEST(BestScoresStep, WithTheSoundsOffTheAnnouncementIsSilent) {
  CourseEnd course;
  course.plant(kTwoReal);
  course.game.state.soundFlag = 1;
  // The table's 36 ticks and the announcement's 20 are over after about 3.1 s, so this N is not
  // flushed. The backspace at 6 s clears it; without that, the letters from 11 s on would make the
  // initials NNE.
  course.machine.platform.press('N', 5 * kSecond);
  course.machine.platform.press(8, 0, 6 * kSecond);
  course.finish("0:20:00", 6, "NEW");
  // Only the backspace sounds.
  EXPECT_EQ(course.toneHertz(), (std::vector<int>{100}));
  EXPECT_EQ(course.game.state.initials, "NEW");
}

// Another game on the same folder wrote its table while this course was
// played: the course goes into the table as the file holds it at the end.
TEST(BestScoresStep, TheCourseGoesIntoTheTableAsTheFileHoldsItAtTheCourseEnd) {
  struct Case {
    const char* what;
    std::optional<std::string> atStart;    // the file when the game began
    std::optional<std::string> meanwhile;  // what the other game left (none: it was deleted)
    const char* total;
    std::string after;
  };
  const std::string kFiveWithAFaster = record("AAA", "0:10:00", 6) + record("BBB", "0:15:00", 6) +
                                       record("CCC", "0:20:00", 12) + record("DDD", "0:25:00", 6) +
                                       record("FFF", "0:29:00", 6);
  for (const Case& c : {
           Case{"a first table made meanwhile", std::nullopt, kTwoReal, "0:20:00",
                record("AAA", "0:10:00", 6) + record("NEW", "0:20:00", 6) + record("BBB", "0:30:00", 6) + kEmpty +
                    kEmpty},
           Case{"filled meanwhile with faster courses", kTwoReal, kFiveReal, "0:40:00", kFiveReal},
           Case{"the table deleted meanwhile", kTwoReal, std::nullopt, "0:40:00",
                record("NEW", "0:40:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty},
           Case{"a record changed meanwhile", kFiveReal, kFiveWithAFaster, "0:12:00",
                record("AAA", "0:10:00", 6) + record("NEW", "0:12:00", 6) + record("BBB", "0:15:00", 6) +
                    record("CCC", "0:20:00", 12) + record("DDD", "0:25:00", 6)},
       }) {
    SCOPED_TRACE(c.what);
    CourseEnd course;
    if (c.atStart) course.plant(*c.atStart);
    course.game.state.scoresFileFlag = c.atStart ? 1 : 0;
    // The steps of finish() are written out here because the file has to change between the load
    // and the step, which finish() runs in one go.
    loadBestScores(course.game);
    if (c.meanwhile) {
      course.plant(*c.meanwhile);
    } else {
      std::filesystem::remove(course.path());
    }
    course.game.state.courseTotal = c.total;
    // Six mazes played, as in each NEW record expected above.
    course.game.state.endOfCourseIndex = 7;
    Nanos at = 10 * kSecond;
    for (const char k : std::string("NEW")) course.machine.platform.press(k, at += kSecond);
    bestScoresStep(course.game);
    // The flag follows the table loaded at the start and may disagree with the file. With kTwoReal
    // at the start, 0:40:00 qualifies, yet kFiveReal has since come in with a fifth time of
    // 0:30:00 and the course is not stored. With no file at the start the flag stays 0, yet
    // 0:20:00 is stored.
    EXPECT_EQ(course.game.state.qualifiesFlag, c.atStart ? 1 : 0) << "what the player saw is as it was";
    EXPECT_EQ(course.file(), c.after);
    course.expectTableShows(c.after);
  }
}

// Each browser tab plays on its own copy of the folder: what another tab
// saved while this one played comes in only with the folder's turn, and the
// course goes into that table, so that both scores stay.
TEST(BestScoresStep, ATabsCourseGoesIntoTheTableAnotherTabSavedMeanwhile) {
  // Plays the part of the browser's turn-taking: take() writes the other tab's table to the path
  // it is given for rereading, so that table reaches this game only once the turn is taken.
  // `turns` goes up with each take and down with each give.
  struct OtherTab final : FolderTurns {
    void take(const std::string&, const std::string& reread) override {
      testing::writeBytes(reread, saved);
      ++turns;
    }
    void give(const std::string&) override { --turns; }
    std::string saved;
    int turns = 0;
  };
  struct Case {
    const char* what;
    std::optional<std::string> atStart;  // this tab's copy when its game began
    std::string saved;                   // the other tab's table
    std::string after;
  };
  // The course's 0:20:00 goes before OTH at 0:30:00 in the first case, and between OTH at 0:10:00
  // and OLD at 0:40:00 in the second. A step that used only its own copy would lose OTH in both.
  for (const Case& c : {
           Case{"both tabs began without a table", std::nullopt,
                record("OTH", "0:30:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty,
                record("NEW", "0:20:00", 6) + record("OTH", "0:30:00", 6) + kEmpty + kEmpty + kEmpty},
           Case{"both began with one score", record("OLD", "0:40:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty,
                record("OTH", "0:10:00", 6) + record("OLD", "0:40:00", 6) + kEmpty + kEmpty + kEmpty,
                record("OTH", "0:10:00", 6) + record("NEW", "0:20:00", 6) + record("OLD", "0:40:00", 6) + kEmpty +
                    kEmpty},
       }) {
    SCOPED_TRACE(c.what);
    CourseEnd course;
    OtherTab other;
    other.saved = c.saved;
    // Has to be set before finish(), since the step takes its turn within that call.
    course.machine.pc.files().takeTurnsWith(&other);
    if (c.atStart) course.plant(*c.atStart);
    course.finish("0:20:00", 6);
    EXPECT_EQ(course.file(), c.after);
    course.expectTableShows(c.after);
    // Zero shows that takes and gives balance, not that a turn was taken; that is shown by OTH
    // being in the file.
    EXPECT_EQ(other.turns, 0) << "the turn is given back";
  }
}

}  // namespace
}  // namespace quib
