// The process killed at each point of a write: afterwards every file is the
// old one or the new one, byte for byte, and the next game starts from it.
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "flow/startup.h"
#include "host/data_files.h"
#include "host/pc.h"
#include "scores/best_scores_step.h"
#include "state/game.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;
using testing::reliability::directoryContents;
using testing::reliability::inChild;

// In the child: the step of the writes at which it is killed, counted from 1.
int killAt = 0;
int stepsSeen = 0;
void killAtTheChosenStep(DataFiles::WriteStep) {
  if (++stepsSeen == killAt) ::raise(SIGKILL);
}

std::string record(const std::string& initials, const std::string& time, int mazes) {
  return initials + "," + time + ", " + std::to_string(mazes) + " \r\n";
}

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

class InterruptedWrites : public ::testing::Test {
 protected:
  // The course end of a one-second course with the initials ABC.
  static void finishACourse(TestMachine& machine, Game& game) {
    game.state.restartMarker = 1;
    restartEntry(game);
    for (const char c : std::string("ABC")) machine.platform.press(c, machine.pc.now() + 60 * kSecond);
    game.state.courseTotal = "00:00:01";
    game.state.endOfCourseIndex = 7;
    bestScoresStep(game);
  }

  // Kills a course end at each step of its writes in turn, from a directory
  // holding `files`; checks each time that every file is the old or the new
  // one. Gives the number of steps.
  int killAtEachStep(const std::map<std::string, std::string>& files) {
    const auto plantIn = [&](const fs::path& directory) {
      for (const auto& [name, bytes] : files) testing::writeBytes(directory / name, bytes);
    };
    // The course end run through, for the new files.
    std::map<std::string, std::string> finished;
    {
      TestMachine machine;
      Game game(machine.pc);
      plantIn(machine.directory);
      finishACourse(machine, game);
      finished = dataFiles(machine.directory);
    }
    int steps = 0;
    for (killAt = 1;; ++killAt) {
      TestMachine machine;
      plantIn(machine.directory);
      const auto outcome = inChild([&] {
        DataFiles::watchWrites(killAtTheChosenStep);
        Game game(machine.pc);
        finishACourse(machine, game);
      });
      const auto now = dataFiles(machine.directory);
      for (const auto& [name, bytes] : now) {
        const bool old = files.contains(name) && files.at(name) == bytes;
        const bool fresh = finished.contains(name) && finished.at(name) == bytes;
        EXPECT_TRUE(old || fresh) << name << " killed at step " << killAt << " holds " << bytes;
      }
      for (const auto& [name, bytes] : files) EXPECT_TRUE(now.contains(name)) << name << " lost at step " << killAt;
      if (outcome.signal != SIGKILL) {
        EXPECT_EQ(outcome.status, 0) << outcome.message;
        EXPECT_EQ(directoryContents(machine.directory), finished) << "a write run through leaves no temporary file";
        break;
      }
      ++steps;
      // The next game starts from whatever the kill left.
      Game next(machine.pc);
      next.state.restartMarker = 1;
      EXPECT_EQ(restartEntry(next), Flow::FirstHoleSetUp) << "after a kill at step " << killAt;
    }
    return steps;
  }
};

TEST_F(InterruptedWrites, ABestScoresRewriteLeavesTheOldTableOrTheNew) {
  const std::string table = record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12) + record("---", "0:00:00", 0) +
                            record("---", "0:00:00", 0) + record("---", "0:00:00", 0);
  // Five steps of the one write: opened, written, synced, closed, renamed.
  EXPECT_EQ(killAtEachStep({{"QUIBSPED.DAT", " 2280 \r\n"}, {"QUIBROLL.DAT", table}}), 5);
}

TEST_F(InterruptedWrites, ARewriteOfADamagedTableLeavesItOrItsCopy) {
  // The copy first, then the table: ten steps.
  EXPECT_EQ(killAtEachStep({{"QUIBSPED.DAT", " 2280 \r\n"}, {"QUIBROLL.DAT", record("ABC", "0:12:34", 6) + "XY"}}), 10);
}

TEST_F(InterruptedWrites, TheFirstTableAndTheDefaultSpeedAreThereWholeOrNotAtAll) {
  // The default speed written at the start, then the first table.
  EXPECT_EQ(killAtEachStep({}), 10);
}

}  // namespace
}  // namespace quib
