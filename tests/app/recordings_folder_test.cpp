#include "app/recordings_folder.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/script.h"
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

// Where a resumption takes up a course: the close, else the last mark, else
// (a recording of a build that wrote no marks) the last key; the quit goes,
// and the marks were never commands.
TEST(Resumption, GoesOnFromTheLastLineOfTheRecording) {
  const std::string start = "# quibroll 1.0.0\nclock 08:00:00.00\nat 12.000000000\nkey G\nat 15.250000000\nkey Space\n";
  const struct {
    const char* how;
    const char* ending;
    Nanos at;
  } cases[] = {
      {"killed, without marks", "", 15250 * kMillisecond},
      {"killed, after marks", "at 16.251000000\nat 17.252000000\n", 17252 * kMillisecond},
      {"killed, a mark at the time of a key", "at 16.251000000\nat 16.251000000 2\nkey D\n", 16251 * kMillisecond},
      {"closed after marks", "at 16.251000000\nat 16.900000001\nquit\n", 16900 * kMillisecond + 1},
      {"closed at once", "at 15.250000000\nquit\n", 15250 * kMillisecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> refused;
    const Resumption resumption = resumptionOf(parseScript(start + c.ending).script.value(), refused);
    EXPECT_EQ(resumption.at, c.at);
    EXPECT_TRUE(refused.empty());
    const std::vector<ScriptCommand>& commands = resumption.script.commands;
    ASSERT_GE(commands.size(), 2u);
    for (const ScriptCommand& command : commands) EXPECT_EQ(command.kind, ScriptCommand::Kind::Key);
    EXPECT_EQ(commands[1].at, 15250 * kMillisecond);
  }
  // Killed before any key, the course is taken up at its last mark.
  std::vector<std::string> refused;
  const Resumption early = resumptionOf(parseScript("clock 08:00:00\nat 1.5\nat 2.5\n").script.value(), refused);
  EXPECT_EQ(early.at, 2500 * kMillisecond);
  EXPECT_TRUE(early.script.commands.empty());
}

}  // namespace
}  // namespace quib
