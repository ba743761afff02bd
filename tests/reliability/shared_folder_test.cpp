// Several games on one data folder, as real processes finishing qualifying
// courses at nearly the same moment: every game ends well and the table
// holds every score. Each pair runs the same six-hole course, in which every
// hole runs out its eight minutes (0:48:00 in all), with its own initials.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/best_score_lines.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

constexpr int kPairs = 50;

// Pairs run side by side: a game to each processor this process may use
// (its affinity, as nproc says), at least one pair.
int pairsAtOnce() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return std::max(1, CPU_COUNT(&usable) / 2);
}

using testing::record;
const std::string kEmpty = record("---", "0:00:00", 0);

// The course with other initials typed at its end.
std::string courseWithInitials(const std::string& initials) {
  std::string text = testing::readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "bench" / "expiring_course.script");
  for (const auto& [from, to] : {std::pair{std::string("key A  # initials"), "key " + initials.substr(0, 1)},
                                 std::pair{std::string("key B\n"), "key " + initials.substr(1, 1) + "\n"},
                                 std::pair{std::string("key C\n"), "key " + initials.substr(2, 1) + "\n"}}) {
    const auto at = text.find(from);
    if (at == std::string::npos) return {};
    text.replace(at, from.size(), to);
  }
  return text;
}

class SharedFolder : public ::testing::Test {
 protected:
  SharedFolder() : work(testing::TestMachine::freshDirectory()) {
    for (const std::string initials : {"ABC", "XYZ"}) {
      const std::string script = courseWithInitials(initials);
      EXPECT_FALSE(script.empty()) << "the course script no longer has its initials where they were";
      testing::writeBytes(work / (initials + ".script"), script);
    }
  }
  ~SharedFolder() override { fs::remove_all(work); }

  // Starts one game on `folder`, what it says going to `said`.
  std::unique_ptr<testing::reliability::Spawned> start(const std::string& initials, const fs::path& folder,
                                                       const fs::path& said) const {
    const std::string script = (work / (initials + ".script")).string();
    return std::make_unique<testing::reliability::Spawned>(
        std::vector<std::string>{QUIBROLL_BINARY, "--headless", "--script", script, "--data-dir", folder.string()},
        fs::path(), fs::path(), said);
  }

  // Runs kPairs pairs, each pair's two games started together on a folder
  // of its own that holds `table` (none if empty; the folder itself is then
  // made by the games). Gives the number of scores kept.
  int runPairs(const std::string& table) {
    int kept = 0;
    const int atOnce = pairsAtOnce();
    for (int first = 0; first < kPairs; first += atOnce) {
      struct Running {
        fs::path folder;
        std::unique_ptr<testing::reliability::Spawned> games[2];
      };
      std::vector<Running> running;
      for (int pair = first; pair < std::min(kPairs, first + atOnce); ++pair) {
        const fs::path folder = work / ("pair-" + std::to_string(pair));
        if (!table.empty()) {
          fs::create_directories(folder);
          testing::writeBytes(folder / "QUIBROLL.DAT", table);
        }
        running.push_back({folder,
                           {start("ABC", folder, work / ("ABC-" + std::to_string(pair))),
                            start("XYZ", folder, work / ("XYZ-" + std::to_string(pair)))}});
      }
      for (std::size_t i = 0; i < running.size(); ++i) {
        const int pair = first + static_cast<int>(i);
        for (int game = 0; game < 2; ++game) {
          const char* initials = game == 0 ? "ABC" : "XYZ";
          EXPECT_TRUE(running[i].games[game]->started()) << "the game could not be started";
          const auto status = running[i].games[game]->wait();
          EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
              << "pair " << pair << ", game " << initials << (status ? ": " : " hung: ")
              << testing::readBytes(work / (std::string(initials) + "-" + std::to_string(pair)));
        }
        const std::string after = testing::readBytes(running[i].folder / "QUIBROLL.DAT");
        for (const std::string initials : {"ABC", "XYZ"}) {
          if (after.find(record(initials, "0:48:00", 6)) != std::string::npos) ++kept;
        }
        // Whoever came second is placed before the equal older total.
        const bool abcFirst = after.find("ABC") < after.find("XYZ");
        const std::string both = abcFirst ? record("ABC", "0:48:00", 6) + record("XYZ", "0:48:00", 6)
                                          : record("XYZ", "0:48:00", 6) + record("ABC", "0:48:00", 6);
        const std::string wanted = table.empty() ? both + kEmpty + kEmpty + kEmpty
                                                 : table.substr(0, table.find(kEmpty)) + both + kEmpty + kEmpty;
        EXPECT_EQ(after, wanted) << "pair " << pair;
        EXPECT_EQ(testing::readBytes(running[i].folder / "QUIBSPED.DAT"), " 2280 \r\n") << "pair " << pair;
        for (const auto& entry : fs::directory_iterator(running[i].folder)) {
          EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " was left behind";
        }
      }
    }
    return kept;
  }

  fs::path work;
};

TEST_F(SharedFolder, TwoGamesEndingTogetherOnATableOfOneRecordKeepBothScores) {
  const int kept = runPairs(record("AAA", "0:10:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty);
  EXPECT_EQ(kept, 2 * kPairs);
  std::printf("shared folder, a table of one record: %d pairs, %d of %d scores kept\n", kPairs, kept, 2 * kPairs);
}

TEST_F(SharedFolder, TwoFirstStartsInANewFolderBothSaveTheSpeedAndKeepBothScores) {
  const int kept = runPairs("");
  EXPECT_EQ(kept, 2 * kPairs);
  std::printf("shared folder, two first starts in a new folder: %d pairs, %d of %d scores kept\n", kPairs, kept,
              2 * kPairs);
}

// Whether the game holds the lock file open: it opens it only to take the
// lock, and keeps it open until it has it, which it cannot while the test
// holds it. So a game that holds it open is in its wait for the lock, or
// on its way into it with nothing written yet.
bool opensTheLock(pid_t pid, const fs::path& lock) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == lock) return true;
  }
  return false;
}

TEST_F(SharedFolder, AGameWaitsItsTurnForTheTableAndAStopSignalEndsTheWait) {
  const fs::path folder = work / "locked";
  fs::create_directories(folder);
  const std::string table = record("AAA", "0:10:00", 6) + kEmpty + kEmpty + kEmpty + kEmpty;
  testing::writeBytes(folder / "QUIBROLL.DAT", table);
  // Another game holds the table.
  const int held = ::open((folder / "QUIBROLL.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const fs::path lock = fs::canonical(folder) / "QUIBROLL.LCK";
  const auto waiting = start("ABC", folder, work / "ABC-said");
  const auto stopped = start("XYZ", folder, work / "XYZ-said");
  ASSERT_TRUE(waiting->started());
  ASSERT_TRUE(stopped->started());
  ASSERT_TRUE(waiting->waitFor([&] { return opensTheLock(waiting->pid(), lock); }))
      << "the game ended without waiting for the lock: " << testing::readBytes(work / "ABC-said");
  ASSERT_TRUE(stopped->waitFor([&] { return opensTheLock(stopped->pid(), lock); }))
      << "the game ended without waiting for the lock: " << testing::readBytes(work / "XYZ-said");

  stopped->signal(SIGTERM);
  const auto status = stopped->wait();
  ASSERT_TRUE(status) << "the stop signal did not end the wait";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
  EXPECT_EQ(testing::readBytes(work / "XYZ-said"), "");
  EXPECT_EQ(testing::readBytes(folder / "QUIBROLL.DAT"), table) << "nothing is written without the lock";
  EXPECT_FALSE(waiting->ended()) << "the game did not wait for the lock: " << testing::readBytes(work / "ABC-said");

  ::close(held);
  const auto waited = waiting->wait();
  ASSERT_TRUE(waited) << "the game went on waiting after the lock was let go";
  EXPECT_TRUE(WIFEXITED(*waited) && WEXITSTATUS(*waited) == 0) << testing::readBytes(work / "ABC-said");
  EXPECT_EQ(testing::readBytes(folder / "QUIBROLL.DAT"),
            record("AAA", "0:10:00", 6) + record("ABC", "0:48:00", 6) + kEmpty + kEmpty + kEmpty);
}

}  // namespace
}  // namespace quib
