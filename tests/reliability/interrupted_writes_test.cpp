// The process killed before each system call of a start and a course end
// (the writes, the lock, the reading and merging of the table as it is on
// disk): afterwards every file is the old one or the new one, byte for
// byte, and the next game starts from it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "flow/startup.h"
#include "host/data_files.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "scores/best_scores_step.h"
#include "state/game.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/test_machine.h"
#include "support/watched_file_calls.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;
using testing::reliability::directoryContents;
using testing::reliability::inChild;

// A PC whose data files make their system calls through a watcher.
struct WatchedFilesMachine {
  fs::path directory = TestMachine::freshDirectory();
  testing::WatchedFileCalls calls{directory};
  testing::TestPlatform platform;
  Pc pc{platform, PcSettings{12 * 3600 * kSecond, directory, &calls}};
  ~WatchedFilesMachine() { fs::remove_all(directory); }
};

using testing::record;

// What a directory holds, but for the temporary file a killed write may leave.
std::map<std::string, std::string> dataFiles(const fs::path& directory) {
  auto files = directoryContents(directory);
  std::erase_if(files, [](const auto& entry) { return entry.first.starts_with("."); });
  return files;
}

struct Run {
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> after;
};

using Files = std::map<std::string, std::string>;

class InterruptedWrites : public ::testing::Test {
 protected:
  // A game begun by NEW GAME and its course end: a one-second course with
  // the initials ABC. `meanwhile` is what another game on the folder writes
  // between the two.
  static void finishACourse(WatchedFilesMachine& machine, const Files& meanwhile) {
    Game game(machine.pc);
    game.state.restartMarker = 1;
    restartEntry(game);
    for (const auto& [name, bytes] : meanwhile) testing::writeBytes(machine.directory / name, bytes);
    for (const char c : std::string("ABC")) machine.platform.press(c, machine.pc.now() + 60 * kSecond);
    game.state.courseTotal = "00:00:01";
    game.state.endOfCourseIndex = 7;
    bestScoresStep(game);
  }

  // Kills a start and course end before each of its system calls in turn,
  // from a directory holding `files`; checks each time that every file is
  // the old or the new one. Gives the number of calls.
  int killAtEachCall(const Files& files, const Files& meanwhile = {}) {
    const auto plantIn = [&](const fs::path& directory) {
      for (const auto& [name, bytes] : files) testing::writeBytes(directory / name, bytes);
    };
    Files old = files;
    for (const auto& [name, bytes] : meanwhile) old[name] = bytes;
    // The run through, for the new files.
    Files finished;
    {
      WatchedFilesMachine machine;
      plantIn(machine.directory);
      finishACourse(machine, meanwhile);
      finished = dataFiles(machine.directory);
    }
    int calls = 0;
    for (int killAt = 1;; ++killAt) {
      WatchedFilesMachine machine;
      plantIn(machine.directory);
      const auto outcome = inChild([&] {
        int seen = 0;
        machine.calls.before = [&](const testing::WatchedFileCalls::Call&) {
          if (++seen == killAt) ::raise(SIGKILL);
        };
        finishACourse(machine, meanwhile);
      });
      const auto now = dataFiles(machine.directory);
      for (const auto& [name, bytes] : now) {
        const bool wasThere =
            (files.contains(name) && files.at(name) == bytes) || (old.contains(name) && old.at(name) == bytes);
        const bool fresh = finished.contains(name) && finished.at(name) == bytes;
        EXPECT_TRUE(wasThere || fresh) << name << " killed at call " << killAt << " holds " << bytes;
      }
      for (const auto& [name, bytes] : files) EXPECT_TRUE(now.contains(name)) << name << " lost at call " << killAt;
      if (outcome.signal != SIGKILL) {
        EXPECT_EQ(outcome.status, 0) << outcome.message;
        EXPECT_EQ(directoryContents(machine.directory), finished) << "a write run through leaves no temporary file";
        break;
      }
      ++calls;
      // The next game starts from whatever the kill left.
      Game next(machine.pc);
      next.state.restartMarker = 1;
      EXPECT_EQ(restartEntry(next), Flow::FirstHoleSetUp) << "after a kill at call " << killAt;
    }
    return calls;
  }
};

const std::string kTable = record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12) + record("---", "0:00:00", 0) +
                           record("---", "0:00:00", 0) + record("---", "0:00:00", 0);

TEST_F(InterruptedWrites, ABestScoresRewriteLeavesTheOldTableOrTheNew) {
  EXPECT_EQ(killAtEachCall({{"QUIBSPED.DAT", " 2280 \r\n"}, {"QUIBROLL.DAT", kTable}}), 61);
}

TEST_F(InterruptedWrites, ARewriteOfADamagedTableLeavesItOrItsCopy) {
  // The copy first, then the table.
  EXPECT_EQ(killAtEachCall({{"QUIBSPED.DAT", " 2280 \r\n"}, {"QUIBROLL.DAT", record("ABC", "0:12:34", 6) + "XY"}}), 75);
}

TEST_F(InterruptedWrites, TheFirstTableAndTheDefaultSpeedAreThereWholeOrNotAtAll) {
  // The default speed written at the start, then the first table.
  EXPECT_EQ(killAtEachCall({}), 36);
}

TEST_F(InterruptedWrites, AMergeWithATableAnotherGameWroteLeavesTheirTableOrTheMerge) {
  // The game began with no table; another game wrote one before this
  // course ended, and the course is placed into that one.
  EXPECT_EQ(killAtEachCall({{"QUIBSPED.DAT", " 2280 \r\n"}}, {{"QUIBROLL.DAT", kTable}}), 49);
}

// The calls of one rewrite as they are made: the table is read and written
// under the lock, the new table is synced before the rename, and the folder
// is synced after it.
TEST_F(InterruptedWrites, TheTableIsReadAndWrittenUnderTheLockAndSyncedOnTheWay) {
  WatchedFilesMachine machine;
  testing::writeBytes(machine.directory / "QUIBSPED.DAT", " 2280 \r\n");
  testing::writeBytes(machine.directory / "QUIBROLL.DAT", kTable);
  Game game(machine.pc);
  game.state.restartMarker = 1;
  restartEntry(game);
  for (const char c : std::string("ABC")) machine.platform.press(c, machine.pc.now() + 60 * kSecond);
  game.state.courseTotal = "00:00:01";
  game.state.endOfCourseIndex = 7;
  std::vector<std::string> seen;
  machine.calls.before = [&](const testing::WatchedFileCalls::Call& call) {
    std::string file = call.file;
    // The temporary file's name is a fresh one each time.
    if (const auto at = file.find(".tmp"); at != std::string::npos) file.replace(at - 8, 8, "*");
    std::string line = call.what + " " + file;
    if (call.what == "open" && (call.flags & O_CREAT) != 0) {
      line += (call.flags & O_EXCL) != 0 ? " excl" : " creat";
      if ((call.flags & O_NOFOLLOW) != 0) line += " nofollow";
    }
    if (call.what == "flock") line += (call.flags & LOCK_EX) != 0 ? " ex" : " other";
    seen.push_back(line);
  };
  bestScoresStep(game);
  const std::vector<std::string> expected = {
      "open QUIBROLL.LCK creat nofollow",
      "fstat QUIBROLL.LCK",
      "flock QUIBROLL.LCK ex",
      // The table as it is now.
      "stat QUIBROLL.DAT",
      "open QUIBROLL.DAT",
      "fstat QUIBROLL.DAT",
      "close QUIBROLL.DAT",
      "stat QUIBROLL.DAT",
      "open QUIBROLL.DAT",
      "fstat QUIBROLL.DAT",
      "read QUIBROLL.DAT",
      "read QUIBROLL.DAT",
      "close QUIBROLL.DAT",
      // The merged table, whole on the disk before it takes the old one's place.
      "open .QUIBROLL.DAT.*.tmp excl nofollow",
      "write .QUIBROLL.DAT.*.tmp",
      "fsync .QUIBROLL.DAT.*.tmp",
      "close .QUIBROLL.DAT.*.tmp",
      "rename .QUIBROLL.DAT.*.tmp>QUIBROLL.DAT",
      "open .",
      "fsync .",
      "close .",
      // Read back for the display.
      "stat QUIBROLL.DAT",
      "open QUIBROLL.DAT",
      "fstat QUIBROLL.DAT",
      "read QUIBROLL.DAT",
      "read QUIBROLL.DAT",
      "close QUIBROLL.DAT",
      "close QUIBROLL.LCK",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(testing::readBytes(machine.directory / "QUIBROLL.DAT"),
            record("ABC", "0:00:01", 6) + kTable.substr(0, kTable.size() - record("---", "0:00:00", 0).size()));
}

}  // namespace
}  // namespace quib
