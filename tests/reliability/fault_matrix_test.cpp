// What the game does with each of its files damaged, replaced by a
// directory, in a directory it may not write to and on a full disk: it
// starts where the file's meaning allows (a missing file, a best-scores file
// of another form read as far as it goes), or ends with one line that names
// the file, says what is wrong and what the player can do; and it changes no
// file that it should not.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "flow/startup.h"
#include "host/errors.h"
#include "host/pc.h"
#include "menus/quit_dialog.h"
#include "scores/best_scores_file.h"
#include "scores/best_scores_step.h"
#include "state/game.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;
using testing::reliability::ChildLimits;
using testing::reliability::directoryContents;
using testing::reliability::inChild;

// The same text that directoryContents gives for a directory, so a planted directory reads back
// from files() as the bytes it was planted with.
constexpr const char* kDirectory = "<directory>";

using testing::record;
const std::string kEmptyEntry = record("---", "0:00:00", 0);
// Five lines, two records and three empty entries. The first 30 bytes hold the whole first record
// and a piece of the second, which the cut cases rely on.
const std::string kTable =
    record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12) + kEmptyEntry + kEmptyEntry + kEmptyEntry;
// All digits and no line end, so it is the size, not the text, that a setting's reader must
// refuse.
const std::string kMegabyteLine(1 << 20, '7');
// The length is given because the first byte is zero: without it the string would end there, and
// the binary cases would only repeat the empty ones.
const std::string kBinary("\x00\x01\xfe\xff\x1a\x80\r\x00", 8);

const std::string kSpeedRemedy = "; delete the file to restore the default";
const std::string kSoundRemedy = "; delete the file to start with the sounds on";
// Follows "the speed setting " or "the sound setting " and stands before that file's remedy.
const std::string kTooLarge = "is damaged: the file is larger than any the game writes";
const std::string kInTheWay =
    "a directory of that name is in the way; move the directory away and start the game again";

// A test plants its files, starts a game, perhaps finishes a course, and compares files() from
// before and after. What the start is to find must be planted before startAGame, and what only the
// course end is to find, after it.
class FaultMatrix : public ::testing::Test {
 protected:
  void plant(const std::string& name, const std::string& bytes) {
    if (bytes == kDirectory) {
      fs::create_directory(machine.directory / name);
    } else {
      testing::writeBytes(machine.directory / name, bytes);
    }
  }
  // A copy taken at the time of the call, so a snapshot stays as it was while the game writes.
  // What lies inside a subdirectory is not recorded.
  std::map<std::string, std::string> files() const { return directoryContents(machine.directory); }
  // A course end leaves the best scores' lock file, empty, whatever happens after it is taken.
  static std::map<std::string, std::string> withLockFile(std::map<std::string, std::string> files) {
    // The map came by value, so the caller's snapshot stays without the lock file.
    files["QUIBROLL.LCK"] = "";
    return files;
  }

  // A game begun by NEW GAME, which reads all three settings files.
  std::string startAGame() {
    // A test may start a second game on the same object; nothing of the first course may carry
    // over.
    game.state = GameState{};
    // Without the marker restartEntry goes to the instructions and waits there for a key, and the
    // sound file is not read.
    game.state.restartMarker = 1;
    try {
      restartEntry(game);
    } catch (const FatalError& error) {
      // Only a FatalError becomes text, and an empty result means the game started. Other
      // exceptions, such as RunOut, pass through to the caller.
      return error.what();
    }
    return {};
  }

  // A course of one second, which enters any table, the initials ABC.
  void finishACourse() {
    // Typed once the announcement is over: it flushes the keyboard.
    for (const char c : std::string("ABC")) machine.platform.press(c, machine.pc.now() + 60 * kSecond);
    // The shortest time in these tests, so the entry goes to the top of the table; the record
    // shows it as 0:00:01.
    game.state.courseTotal = "00:00:01";
    // An index of 7 gives a record of 6 mazes, as the expected tables show.
    game.state.endOfCourseIndex = 7;
    // A FatalError is not caught here: the tests of a failing course end catch it themselves, or
    // let inChild report it.
    bestScoresStep(game);
  }

  // Must stay declared before game, which is built from its pc: members are initialized in the
  // order of declaration and destroyed in reverse.
  TestMachine machine;
  Game game{machine.pc};
};

// One damaged file and how the start must end; kDirectory as the bytes plants a directory in place
// of a file.
struct StartCase {
  const char* what;
  const char* file;
  std::string bytes;
  std::string message;  // empty: the game starts
};

class StartUp : public FaultMatrix, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, StartsOrEndsWithAMessageAndChangesNoFile) {
  const StartCase& c = GetParam();
  plant(c.file, c.bytes);
  // Taken after planting, so the damaged file itself must also come through byte for byte.
  const auto before = files();
  EXPECT_EQ(startAGame(), c.message);
  // A start that ends with a message must write nothing at all: after sound-garbage the folder
  // holds TEMPQUIB.DAT alone, without the default speed.
  auto expected = before;
  // The one file the start-up writes: the default speed, where none was.
  if (c.message.empty() && !before.contains("QUIBSPED.DAT")) expected["QUIBSPED.DAT"] = " 2280 \r\n";
  // Whole maps are compared, so a stray extra file fails the test as surely as a changed one.
  EXPECT_EQ(files(), expected);
}

// The cases stand on both sides of each bound: 32767 is taken and 32768 refused, and a speed file
// of 4096 bytes (8 of text and 4088 spaces) is read while one of 5008 is not. A directory counts
// as a missing file for sound and snow, but for the speed the start then fails to save the default
// over it. The constants joined here must be defined above, since they are initialized in order.
const std::vector<StartCase> kStartCases = {
    {"speed-empty", "QUIBSPED.DAT", "", "QUIBSPED.DAT: the speed setting is empty" + kSpeedRemedy},
    {"speed-blank", "QUIBSPED.DAT", " \r\n", "QUIBSPED.DAT: the speed setting is empty" + kSpeedRemedy},
    {"speed-cut-inside-the-number", "QUIBSPED.DAT", " 22", ""},
    {"speed-only-a-sign", "QUIBSPED.DAT", "-", "QUIBSPED.DAT: the speed setting is not a number" + kSpeedRemedy},
    {"speed-garbage", "QUIBSPED.DAT", "fast\r\n", "QUIBSPED.DAT: the speed setting is not a number" + kSpeedRemedy},
    {"speed-binary", "QUIBSPED.DAT", kBinary, "QUIBSPED.DAT: the speed setting is not a number" + kSpeedRemedy},
    {"speed-megabyte-line", "QUIBSPED.DAT", kMegabyteLine,
     "QUIBSPED.DAT: the speed setting " + kTooLarge + kSpeedRemedy},
    {"speed-number-in-a-large-file", "QUIBSPED.DAT", " 2280 \r\n" + std::string(5000, ' '),
     "QUIBSPED.DAT: the speed setting " + kTooLarge + kSpeedRemedy},
    {"speed-largest-file-read", "QUIBSPED.DAT", " 2280 \r\n" + std::string(4096 - 8, ' '), ""},
    {"speed-too-large", "QUIBSPED.DAT", " 32768 \r\n",
     "QUIBSPED.DAT: the speed setting is out of range (a number from -32768 to 32767)" + kSpeedRemedy},
    {"speed-too-small", "QUIBSPED.DAT", "-32769 \r\n",
     "QUIBSPED.DAT: the speed setting is out of range (a number from -32768 to 32767)" + kSpeedRemedy},
    {"speed-largest", "QUIBSPED.DAT", " 32767 \r\n", ""},
    {"speed-smallest", "QUIBSPED.DAT", "-32768 \r\n", ""},
    {"speed-directory", "QUIBSPED.DAT", kDirectory, "QUIBSPED.DAT: cannot save the speed setting: " + kInTheWay},
    {"sound-empty", "TEMPQUIB.DAT", "", "TEMPQUIB.DAT: the sound setting is empty" + kSoundRemedy},
    {"sound-garbage", "TEMPQUIB.DAT", "on\r\n", "TEMPQUIB.DAT: the sound setting is not a number" + kSoundRemedy},
    {"sound-binary", "TEMPQUIB.DAT", kBinary, "TEMPQUIB.DAT: the sound setting is not a number" + kSoundRemedy},
    {"sound-megabyte-line", "TEMPQUIB.DAT", kMegabyteLine,
     "TEMPQUIB.DAT: the sound setting " + kTooLarge + kSoundRemedy},
    {"sound-too-large", "TEMPQUIB.DAT", " 40000 \r\n",
     "TEMPQUIB.DAT: the sound setting is out of range (a number from -32768 to 32767)" + kSoundRemedy},
    {"sound-unknown-flag", "TEMPQUIB.DAT", " 7 \r\n", ""},
    {"sound-directory", "TEMPQUIB.DAT", kDirectory, ""},
    {"snow-empty", "QUIBFLKR.DAT", "", ""},
    {"snow-binary", "QUIBFLKR.DAT", kBinary, ""},
    {"snow-directory", "QUIBFLKR.DAT", kDirectory, ""},
    {"scores-empty", "QUIBROLL.DAT", "", ""},
    {"scores-cut-inside-a-record", "QUIBROLL.DAT", kTable.substr(0, 30), ""},
    {"scores-garbage", "QUIBROLL.DAT", "these are not the scores\r\n", ""},
    {"scores-binary", "QUIBROLL.DAT", kBinary, ""},
    {"scores-megabyte-line", "QUIBROLL.DAT", kMegabyteLine, ""},
    {"scores-mazes-out-of-range", "QUIBROLL.DAT", record("ABC", "0:12:34", 6) + "XYZ,0:30:00, 99999 \r\n", ""},
    // Told before any play, not after a whole course.
    {"scores-directory", "QUIBROLL.DAT", kDirectory,
     "QUIBROLL.DAT: cannot read the best-scores table: a directory of that name is in the way; move the directory "
     "away and start the game again"},
};

INSTANTIATE_TEST_SUITE_P(EachFileAndDamage, StartUp, ::testing::ValuesIn(kStartCases), [](const auto& info) {
  std::string name = info.param.what;
  // Test names may hold only letters, digits and underscores, so speed-empty becomes speed_empty.
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
});

TEST_F(FaultMatrix, TheSettingsThatStartTheGameTakeTheirMeaning) {
  plant("TEMPQUIB.DAT", kDirectory);
  plant("QUIBFLKR.DAT", kDirectory);
  // The start of " 2280": the digits that are left still make a number, so the speed is 22 and not
  // the default.
  plant("QUIBSPED.DAT", " 22");
  EXPECT_EQ(startAGame(), "");
  EXPECT_EQ(game.state.soundFlag, 0) << "no sound file: the sounds are on";
  EXPECT_EQ(game.state.snowFlag, -1) << "no snow file: no snow suppression";
  EXPECT_EQ(game.state.speedCount, 22);
}

TEST_F(FaultMatrix, ASoundFileLeftFromAnEarlierRunIsNotLookedAtWhenTheProgramStarts) {
  plant("TEMPQUIB.DAT", kBinary);
  const auto before = files();
  // The restart marker is left as a new state has it, unlike in startAGame, where these bytes
  // would end the game with a message.
  game.state = GameState{};
  // The test gives no key, so the platform throws RunOut at the first wait for one.
  EXPECT_THROW(restartEntry(game), testing::TestPlatform::RunOut) << "it waits in the instructions";
  EXPECT_EQ(game.state.soundFlag, 0);
  // Only this file is compared, because the start may add the default speed file.
  EXPECT_EQ(files().at("TEMPQUIB.DAT"), before.at("TEMPQUIB.DAT"));
}

// A best-scores file of another form is read as far as it goes; before the
// first rewrite it is kept, byte for byte, as QUIBROLL.BAK.
struct DamagedTable {
  const char* what;
  std::string bytes;
  std::string kept;  // the records read from it, as the rewrite writes them
};

class DamagedScores : public FaultMatrix, public ::testing::WithParamInterface<DamagedTable> {};

TEST_P(DamagedScores, AreKeptAsACopyBeforeTheFirstRewrite) {
  const DamagedTable& c = GetParam();
  plant("QUIBROLL.DAT", c.bytes);
  ASSERT_EQ(startAGame(), "");
  // The flag is 1 for a file that is there, even if no record can be read from it; without a file
  // it is 0.
  EXPECT_EQ(game.state.scoresFileFlag, 1);
  finishACourse();
  const auto after = files();
  ASSERT_TRUE(after.contains("QUIBROLL.BAK"));
  EXPECT_EQ(after.at("QUIBROLL.BAK"), c.bytes);
  // The new entry comes first, then the records that were read, then empty entries up to five
  // lines. The cut table gives the new ABC, the old ABC and three empty entries.
  std::string table = record("ABC", "0:00:01", 6) + c.kept;
  while (std::count(table.begin(), table.end(), '\n') < 5) table += kEmptyEntry;
  EXPECT_EQ(after.at("QUIBROLL.DAT"), table);

  // The second rewrite finds the game's own table: the copy stays the old file.
  ASSERT_EQ(startAGame(), "");
  finishACourse();
  // A second copy would have put the table of the first rewrite here in place of the old bytes.
  EXPECT_EQ(files().at("QUIBROLL.BAK"), c.bytes);
}

// Reading stops at the first record that does not fit the form, so only those before it are kept.
// Of seven good records four remain, as the new entry takes one of the five places.
const std::vector<DamagedTable> kDamagedTables = {
    {"empty", "", ""},
    {"cut_inside_a_record", kTable.substr(0, 30), record("ABC", "0:12:34", 6)},
    {"garbage", "these are not the scores\r\n", ""},
    {"binary", kBinary, ""},
    {"megabyte_line", kMegabyteLine, ""},
    {"mazes_out_of_range", record("ABC", "0:12:34", 6) + "XYZ,0:30:00, 99999 \r\n", record("ABC", "0:12:34", 6)},
    {"comma_in_quoted_initials", record("ABC", "0:12:34", 6) + "\"X,Y\",0:30:00, 6 \r\n", record("ABC", "0:12:34", 6)},
    // Found by the fuzzer: the rewrite strips the time down to a leading quote.
    {"time_that_strips_to_a_quote", record("ABC", "0:12:34", 6) + "---,\x01\"A0:00, 0 \r\n",
     record("ABC", "0:12:34", 6)},
    {"seven_records",
     record("AAA", "0:10:00", 6) + record("BBB", "0:11:00", 6) + record("CCC", "0:12:00", 6) +
         record("DDD", "0:13:00", 6) + record("EEE", "0:14:00", 6) + record("FFF", "0:15:00", 6) +
         record("GGG", "0:16:00", 6),
     record("AAA", "0:10:00", 6) + record("BBB", "0:11:00", 6) + record("CCC", "0:12:00", 6) +
         record("DDD", "0:13:00", 6)},
};

// The names go to the test unchanged, so a case here must be named with underscores, not dashes.
INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedScores, ::testing::ValuesIn(kDamagedTables),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FaultMatrix, ATableOfTheGamesOwnFormIsRewrittenWithoutACopy) {
  plant("QUIBROLL.DAT", kTable);
  ASSERT_EQ(startAGame(), "");
  finishACourse();
  EXPECT_FALSE(files().contains("QUIBROLL.BAK"));
  // Five lines and a new one at the top push out the last, an empty entry.
  EXPECT_EQ(files().at("QUIBROLL.DAT"),
            record("ABC", "0:00:01", 6) + kTable.substr(0, kTable.size() - kEmptyEntry.size()));
}

TEST_F(FaultMatrix, ADirectoryMadeInPlaceOfTheScoresDuringTheCourseEndsTheGameWhenTheTableIsFirstWritten) {
  ASSERT_EQ(startAGame(), "");
  EXPECT_EQ(game.state.scoresFileFlag, 0);
  // Planted only after the start, which would have refused the directory at once; this way the
  // course end is the first to meet it.
  plant("QUIBROLL.DAT", kDirectory);
  const auto before = files();
  try {
    finishACourse();
    // Without this the test would pass if no exception came.
    ADD_FAILURE() << "the table was written";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()), "QUIBROLL.DAT: cannot read the best-scores table: " + kInTheWay);
  }
  // The lock is taken before the table is read, so its file is there even though the course end
  // failed.
  EXPECT_EQ(files(), withLockFile(before));
}

TEST_F(FaultMatrix, ACopyThatCannotBeMadeLeavesTheOldTableAsItWas) {
  plant("QUIBROLL.DAT", kTable.substr(0, 30));
  plant("QUIBROLL.BAK", kDirectory);
  ASSERT_EQ(startAGame(), "");
  const auto before = files();
  try {
    finishACourse();
    ADD_FAILURE() << "the table was rewritten without its copy";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "QUIBROLL.BAK: cannot save the copy of the old best-scores table: " + kInTheWay);
  }
  // The copy is made before the rewrite, so when it fails the damaged table is still in place.
  EXPECT_EQ(files(), withLockFile(before));
}

TEST_F(FaultMatrix, ADirectoryInPlaceOfTheSoundFileEndsTheGameAtANewGame) {
  plant("TEMPQUIB.DAT", kDirectory);
  ASSERT_EQ(startAGame(), "");
  const auto before = files();
  // Pressed beforehand, so that the dialog finds the key waiting. The new game then saves the
  // sound setting, and the directory that the start took for a missing file stops it.
  machine.platform.press('N');
  try {
    quitDialog(game);
    ADD_FAILURE() << "the new game began";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()), "TEMPQUIB.DAT: cannot save the sound setting: " + kInTheWay);
  }
  EXPECT_EQ(files(), before);
}

// The data directory read-only: the player is told, and nothing changes.
class Unwritable : public FaultMatrix {
 protected:
  // The child's chmod changes the directory itself and outlasts the child. Write permission is
  // given back here, before the base class destroys the machine.
  ~Unwritable() override {
    fs::permissions(machine.directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  }
  // The fields go by position: no file-size limit, then the directory. The time limit and the
  // error stream keep their defaults.
  static ChildLimits readOnly(const fs::path& directory) { return ChildLimits{std::nullopt, directory}; }
};

const std::string kNoPermission = "permission denied; let the game write in its directory, or start it in another one";
const std::string kSizeLimit = "the file would pass the size limit for files; raise the limit and start the game again";

TEST_F(Unwritable, AFirstStartCannotSaveTheDefaultSpeed) {
  // The child works on its own copy of the game, so the parent learns the result only from the
  // outcome and from the files on disk.
  const auto outcome = inChild([&] { restartEntry(game); }, readOnly(machine.directory));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "QUIBSPED.DAT: cannot save the speed setting: " + kNoPermission);
  EXPECT_TRUE(files().empty());
}

TEST_F(Unwritable, ACourseEndCannotSaveTheScoresAndLeavesTheOldTable) {
  // Without a speed file the start would already fail to save the default, and the course end
  // would not be reached.
  plant("QUIBSPED.DAT", " 2280 \r\n");
  plant("QUIBROLL.DAT", kTable);
  const auto before = files();
  const auto outcome = inChild(
      [&] {
        // startAGame turns a FatalError into text, which would be lost here. Status 5 tells a
        // failed start from the 1 of a failed course end.
        if (!startAGame().empty()) ::_exit(5);
        finishACourse();
      },
      readOnly(machine.directory));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "QUIBROLL.DAT: cannot save the best-scores table: " + kNoPermission);
  // No withLockFile here: in a directory closed to writing the lock file cannot be made either.
  EXPECT_EQ(files(), before);
}

// A full disk: a file-size limit of a few bytes, with the signal that would
// end the process at the limit ignored, so that the write fails instead.
TEST_F(FaultMatrix, AFullDiskOnAFirstStartLeavesNoFileBehind) {
  // With a limit of 0 a file can still be created but not one byte written to it, so a leftover
  // would show as an empty file.
  const auto outcome = inChild([&] { restartEntry(game); }, ChildLimits{0, std::nullopt});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "QUIBSPED.DAT: cannot save the speed setting: " + kSizeLimit);
  EXPECT_TRUE(files().empty()) << "not even a temporary file";
}

TEST_F(FaultMatrix, AFullDiskAtACourseEndLeavesTheOldTable) {
  plant("QUIBSPED.DAT", " 2280 \r\n");
  plant("QUIBROLL.DAT", kTable);
  const auto before = files();
  const auto outcome = inChild(
      [&] {
        if (!startAGame().empty()) ::_exit(5);
        finishACourse();
      },
      ChildLimits{40, std::nullopt});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "QUIBROLL.DAT: cannot save the best-scores table: " + kSizeLimit);
  // The lock file is empty, so the limit does not keep it from being made.
  EXPECT_EQ(files(), withLockFile(before));
}

TEST_F(FaultMatrix, AFullDiskAfterTheCopyOfADamagedTableStillLeavesTheOldTable) {
  const std::string damaged = kTable.substr(0, 30);
  plant("QUIBSPED.DAT", " 2280 \r\n");
  plant("QUIBROLL.DAT", damaged);
  auto expected = files();
  // The limit holds for each file by itself: the copy of 30 bytes fits under 40, the new table of
  // five records does not. So the game gets past the copy and fails at the rewrite.
  const auto outcome = inChild(
      [&] {
        if (!startAGame().empty()) ::_exit(5);
        finishACourse();
      },
      ChildLimits{40, std::nullopt});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "QUIBROLL.DAT: cannot save the best-scores table: " + kSizeLimit);
  // The finished copy stays beside the damaged table, which still has its old bytes.
  expected["QUIBROLL.BAK"] = damaged;
  EXPECT_EQ(files(), withLockFile(expected));
}

}  // namespace
}  // namespace quib
