// The data files on Windows: what its file system does differently from a
// POSIX one, and what the game must still do the same.
#include <fcntl.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/data_files.h"
#include "host/errors.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using Mode = DataFiles::Mode;

class WindowsDataFiles : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder); }

  static void save(DataFiles& files, const char* name, const char* line) {
    files.OPENFILE(name, Mode::Output);
    files.WRITELINE(line);
    files.CLOSEFILE();
  }
  static std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder = testing::TestMachine::freshDirectory();
};

// Another game may be reading the file at that moment: the new one takes
// its place once the reader has let go, and the lines keep their CR LF.
TEST_F(WindowsDataFiles, AFileAnotherGameHasOpenIsReplacedOnceItIsClosed) {
  DataFiles files(folder);
  save(files, "QUIBROLL.DAT", "old");
  FileCalls& calls = systemFileCalls();
  const int reader = calls.open(systemName(folder / "QUIBROLL.DAT").c_str(), O_RDONLY, 0);
  ASSERT_GE(reader, 0);
  // The reader reads and closes once the writer's temporary file is there:
  // the replacement waits for it, however late that comes.
  std::string seen(8, '\0');
  std::thread other([&] {
    const auto temporaryThere = [&] {
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp") return true;
      }
      return false;
    };
    while (!temporaryThere()) std::this_thread::yield();
    const auto got = calls.read(reader, seen.data(), seen.size());
    seen.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    calls.close(reader);
  });
  save(files, "QUIBROLL.DAT", "new");
  other.join();
  EXPECT_EQ(seen, "old\r\n") << "the reader reads the file it opened";
  EXPECT_EQ(bytesOf(folder / "QUIBROLL.DAT"), "new\r\n");
  files.OPENFILE("QUIBROLL.DAT", Mode::Input);
  EXPECT_EQ(files.READSTRING(), "new");
  files.CLOSEFILE();
}

// LockFileEx holds between two games: the second waits, asking again, until
// the first lets go.
TEST_F(WindowsDataFiles, TheLockWaitsForTheGameThatHoldsIt) {
  DataFiles first(folder);
  DataFiles second(folder);
  std::optional<DataFiles::Lock> held = first.lock("QUIBROLL.LCK", "QUIBROLL.DAT");
  int waits = 0;
  second.whileWaiting([&] {
    if (++waits == 3) held.reset();
  });
  { const DataFiles::Lock taken = second.lock("QUIBROLL.LCK", "QUIBROLL.DAT"); }
  EXPECT_EQ(waits, 3) << "the second game took the lock while the first held it, or waited on after";
}

// Names outside any code page reach the disk in UTF-16 and come back.
TEST_F(WindowsDataFiles, AFolderNamedOutsideTheCodePageHoldsTheFiles) {
  const fs::path named = folder / L"Donn\u00e9es \u30b9\u30b3\u30a2";
  fs::create_directories(named);
  DataFiles files(named);
  save(files, "QUIBSPED.DAT", " 2280 ");
  EXPECT_TRUE(files.FILEEXISTS("QUIBSPED.DAT"));
  EXPECT_EQ(bytesOf(named / L"QUIBSPED.DAT"), " 2280 \r\n");
  files.removeLeftovers({"QUIBSPED.DAT"});
  EXPECT_EQ(std::distance(fs::directory_iterator(named), fs::directory_iterator()), 1) << "no temporary file is left";
}

// What stands in a file's way is told in the same words as on Linux.
TEST_F(WindowsDataFiles, AFolderInTheWayIsToldAsEverywhere) {
  fs::create_directories(folder / "QUIBSPED.DAT");
  DataFiles files(folder);
  files.describe("QUIBSPED.DAT", {"the speed setting", "delete the file"});
  try {
    save(files, "QUIBSPED.DAT", " 2280 ");
    ADD_FAILURE() << "a folder was written over";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(),
                 "QUIBSPED.DAT: cannot save the speed setting: a directory of that name is in the way; move the "
                 "directory away and start the game again");
  }
}

}  // namespace
}  // namespace quib
