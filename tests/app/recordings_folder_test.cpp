#include "app/recordings_folder.h"

#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/game_files.h"
#include "support/local_moment.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

class Recordings : public ::testing::Test {
 protected:
  void SetUp() override { data = testing::TestMachine::freshDirectory(); }
  void TearDown() override { fs::remove_all(data); }

  // 2026-12-24 09:30:15 local time, plus `seconds`.
  static std::time_t at(int seconds) { return testing::localMoment(2026, 12, 24, 9, 30, 15 + seconds); }

  fs::path data;
};

TEST_F(Recordings, AreNamedByTheDateAndTimeTheSessionBegan) {
  const RecordingsFolder folder(data);
  const fs::path first = folder.newRecording(at(0));
  EXPECT_EQ(first, data / "recordings" / "2026-12-24-093015.txt");
  EXPECT_TRUE(fs::is_directory(data / "recordings"));
  // The name is taken at once: the file is made, empty.
  EXPECT_EQ(testing::readBytes(first), "");
  const fs::path second = folder.newRecording(at(0));
  EXPECT_EQ(second.filename(), "2026-12-24-093015-2.txt");
  EXPECT_TRUE(fs::is_regular_file(second));
  fs::remove(second);
  // A best one keeps its name taken.
  fs::rename(first, RecordingsFolder::bestName(first));
  EXPECT_EQ(RecordingsFolder::bestName(first).filename(), "2026-12-24-093015-best.txt");
  EXPECT_EQ(folder.newRecording(at(0)).filename(), "2026-12-24-093015-2.txt");
  EXPECT_EQ(RecordingsFolder::bestName(RecordingsFolder::bestName(first)), RecordingsFolder::bestName(first));
}

TEST_F(Recordings, TheNewestHundredAreKeptWithEveryBestOne) {
  const RecordingsFolder folder(data);
  std::vector<fs::path> made;
  for (int i = 0; i < 105; ++i) {
    made.push_back(folder.newRecording(at(i)));
    testing::writeBytes(made.back(), "x");
  }
  fs::rename(made[1], RecordingsFolder::bestName(made[1]));
  folder.markUnfinished(made[2]);
  testing::writeBytes(data / "recordings" / "notes.txt", "mine");
  folder.prune(made[3]);
  EXPECT_TRUE(fs::exists(RecordingsFolder::bestName(made[1])));
  EXPECT_TRUE(fs::exists(made[2]));  // unfinished
  EXPECT_TRUE(fs::exists(made[3]));  // the session's own
  EXPECT_TRUE(fs::exists(data / "recordings" / "notes.txt"));
  // 104 plain ones: of the four beyond the newest hundred, the two that must
  // stay stay, and the other two go.
  EXPECT_FALSE(fs::exists(made[0]));
  EXPECT_FALSE(fs::exists(made[4]));
  EXPECT_TRUE(fs::exists(made[5]));
  int plain = 0;
  for (const auto& entry : fs::directory_iterator(data / "recordings")) {
    const std::string name = entry.path().filename().string();
    plain += name.starts_with("2026") && !name.ends_with("-best.txt");
  }
  EXPECT_EQ(plain, 102);
}

TEST_F(Recordings, TheUnfinishedMarkNamesOnlyARecordingOfTheFolder) {
  const RecordingsFolder folder(data);
  EXPECT_EQ(folder.unfinished(), std::nullopt);
  const fs::path recording = folder.newRecording(at(0));
  testing::writeBytes(recording, "clock 08:00:00\n");
  folder.markUnfinished(recording);
  EXPECT_EQ(folder.unfinished(), recording);
  folder.markUnfinished(std::nullopt);
  EXPECT_EQ(folder.unfinished(), std::nullopt);
  // A mark that names anything else, or a recording that is gone, is none.
  for (const char* name : {"../QUIBROLL.DAT\n", "/etc/passwd\n", "2026-12-24-093099.txt\n", "\n"}) {
    SCOPED_TRACE(name);
    testing::writeBytes(data / "recordings" / "unfinished", name);
    EXPECT_EQ(folder.unfinished(), std::nullopt);
  }
}

}  // namespace
}  // namespace quib
