// --data-dir: where the game keeps its four files.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace quib {
namespace {

using testing::ProgramRun;

// Past the title, when the game has written its speed file.
constexpr const char* kPastTheTitle = "wait 12s\nquit\n";

// Neither saves nor saves/quib exists beforehand, so the run has to make both levels. The path is
// relative to the run's current directory. The second check on the speed file shows that it was
// redirected and not merely copied.
TEST(DataFolder, TheFilesGoToTheFolderMadeWithItsParents) {
  ProgramRun program;
  program.write("run.txt", kPastTheTitle);
  const ProgramRun::Outcome outcome = program.run("--headless --script run.txt --data-dir saves/quib");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(program.directory() / "saves/quib/QUIBSPED.DAT"));
  EXPECT_FALSE(std::filesystem::exists(program.directory() / "QUIBSPED.DAT"));
}

TEST(DataFolder, WithoutItTheFilesStayInTheCurrentDirectory) {
  ProgramRun program;
  program.write("run.txt", kPastTheTitle);
  EXPECT_EQ(program.run("--headless --script run.txt").status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(program.directory() / "QUIBSPED.DAT"));
}

// The folder and a speed file with an unusual value are laid down first. Finding the same bytes
// afterwards, spaces and line end included, shows that the run neither replaced the folder nor
// rewrote the file.
TEST(DataFolder, AnExistingFolderIsUsedAsItIs) {
  ProgramRun program;
  program.write("run.txt", kPastTheTitle);
  std::filesystem::create_directory(program.directory() / "old");
  program.write("old/QUIBSPED.DAT", " 1234 \r\n");
  EXPECT_EQ(program.run("--headless --script run.txt --data-dir old").status, 0);
  // The speed file is read, not written again.
  EXPECT_EQ(ProgramRun::contentsOf(program.directory() / "old/QUIBSPED.DAT"), " 1234 \r\n");
}

// Two ways to fail: the named path is itself a plain file, or its parent is one.
TEST(DataFolder, AFolderThatCannotBeHadEndsTheRunWithAMessage) {
  ProgramRun program;
  program.write("run.txt", kPastTheTitle);
  program.write("plain", "a file, not a folder\n");
  const ProgramRun::Outcome file = program.run("--headless --script run.txt --data-dir plain");
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "quibroll: cannot make the data folder plain: Not a directory\n");
  const ProgramRun::Outcome under = program.run("--headless --script run.txt --data-dir plain/quib");
  EXPECT_EQ(under.status, 1);
  // rfind with position 0 is a starts-with test. The system's reason after the colon is left open
  // here, unlike in the first case.
  EXPECT_EQ(under.err.rfind("quibroll: cannot make the data folder plain/quib: ", 0), 0u) << under.err;
  // The first newline is also the last character, so the message is exactly one line.
  EXPECT_EQ(under.err.find('\n'), under.err.size() - 1);
}

}  // namespace
}  // namespace quib
