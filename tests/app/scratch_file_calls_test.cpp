#include "app/scratch_file_calls.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/data_files.h"
#include "support/game_files.h"
#include "support/test_machine.h"
#include "support/watched_file_calls.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using Mode = DataFiles::Mode;
using Call = testing::WatchedFileCalls::Call;

// What the game does with its files in a course: the speed written, the
// best scores written under their lock, one file read back and one deleted.
void useTheFiles(DataFiles& files) {
  files.OPENFILE("QUIBSPED.DAT", Mode::Output);
  files.WRITEINTLINE(2280);
  files.CLOSEFILE();
  {
    const DataFiles::Lock lock = files.lock("QUIBROLL.LCK", "QUIBROLL.DAT");
    files.OPENFILE("QUIBROLL.DAT", Mode::Output);
    files.WRITELINE("ABC,0:48:00, 6 ");
    files.CLOSEFILE();
  }
  files.OPENFILE("QUIBSPED.DAT", Mode::Input);
  EXPECT_EQ(files.READINT(), 2280);
  files.CLOSEFILE();
  files.DELETEFILE("QUIBSPED.DAT");
}

// The calls as made, the temporary files' fresh names left out.
std::vector<std::string> seen(const std::vector<Call>& calls) {
  std::vector<std::string> out;
  for (const Call& call : calls) {
    std::string file = call.file;
    if (const auto at = file.find(".tmp"); at != std::string::npos && at >= 8) file.replace(at - 8, 8, "*");
    out.push_back(call.what + " " + file);
  }
  return out;
}

TEST(ScratchFileCalls, EveryCallGoesThroughButTheSyncsAndTheFilesComeOutTheSame) {
  const fs::path synced = testing::TestMachine::freshDirectory();
  const fs::path scratch = testing::TestMachine::freshDirectory();
  testing::WatchedFileCalls direct(synced), underScratch(scratch);
  ScratchFileCalls scratchCalls(underScratch);
  {
    DataFiles files(synced, direct);
    useTheFiles(files);
  }
  {
    DataFiles files(scratch, scratchCalls);
    useTheFiles(files);
  }

  std::vector<std::string> withoutSyncs;
  int syncs = 0;
  for (const std::string& call : seen(direct.calls)) {
    if (call.starts_with("fsync ")) {
      ++syncs;
    } else {
      withoutSyncs.push_back(call);
    }
  }
  // A file and its folder for each of the two writes.
  EXPECT_EQ(syncs, 4);
  EXPECT_EQ(seen(underScratch.calls), withoutSyncs);
  for (const char* name : {"QUIBROLL.DAT", "QUIBROLL.LCK"}) {
    EXPECT_EQ(testing::readBytes(scratch / name), testing::readBytes(synced / name)) << name;
  }
  EXPECT_EQ(testing::readBytes(scratch / "QUIBROLL.DAT"), "ABC,0:48:00, 6 \r\n");
  EXPECT_FALSE(fs::exists(scratch / "QUIBSPED.DAT"));
  fs::remove_all(synced);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quib
