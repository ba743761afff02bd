// The program itself meeting a damaged file or a full disk: one line on the
// error stream naming the file, what is wrong and what to do; exit status 1;
// the files as they were.
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

class ProgramFaults : public ::testing::Test {
 protected:
  ProgramFaults() : directory(testing::TestMachine::freshDirectory()), output(testing::TestMachine::freshDirectory()) {
    testing::writeBytes(output / "run.txt", "wait 10s\nkey g\nwait 1s\nkey 1\nwait 3s\nkey Space\nwait 10s\nquit\n");
  }
  ~ProgramFaults() override {
    fs::remove_all(directory);
    fs::remove_all(output);
  }

  // Runs a headless game in the directory.
  int run() {
    const std::string command = "cd '" + directory.string() + "' && '" + QUIBROLL_BINARY + "' --headless --script '" +
                                (output / "run.txt").string() + "' </dev/null >'" + (output / "out").string() +
                                "' 2>'" + (output / "err").string() + "'";
    const auto status = testing::reliability::shell(command);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  std::string errors() const { return testing::readBytes(output / "err"); }

  fs::path directory;
  fs::path output;
};

TEST_F(ProgramFaults, ADamagedSpeedSettingEndsTheProgramWithOneLine) {
  testing::writeBytes(directory / "QUIBSPED.DAT", "fast\r\n");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(errors(), "QUIBSPED.DAT: the speed setting is not a number; delete the file to restore the default\n");
  EXPECT_EQ(testing::reliability::directoryContents(directory),
            (std::map<std::string, std::string>{{"QUIBSPED.DAT", "fast\r\n"}}));
}

TEST_F(ProgramFaults, ADamagedBestScoresFileStillLetsTheGameStart) {
  testing::writeBytes(directory / "QUIBROLL.DAT", std::string("\0\0\x7f garbage", 11));
  EXPECT_EQ(run(), 0) << errors();
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(testing::readBytes(directory / "QUIBROLL.DAT"), std::string("\0\0\x7f garbage", 11));
}

TEST_F(ProgramFaults, AFullDiskEndsTheProgramWithOneLineAndNoFileLeft) {
  // The shell's file-size limit of nothing, its signal ignored (and so for
  // the program too). What the program says comes through a pipe, which no
  // file-size limit holds up, followed by its exit status.
  const std::string command = "cd '" + directory.string() + "' && (trap '' XFSZ; ulimit -f 0; '" + QUIBROLL_BINARY +
                              "' --headless --script '" + (output / "run.txt").string() +
                              "' 2>&1 >/dev/null </dev/null; echo \"status $?\") | cat >'" + (output / "err").string() +
                              "'";
  ASSERT_EQ(testing::reliability::shell(command), 0) << "the program hung";
  EXPECT_EQ(errors(),
            "QUIBSPED.DAT: cannot save the speed setting: the file would pass the size limit for files; "
            "raise the limit and start the game again\nstatus 1\n");
  EXPECT_TRUE(fs::is_empty(directory));
}

}  // namespace
}  // namespace quib
