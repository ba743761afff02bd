// The quibroll program itself: what it prints and the exit status it gives.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "program_run.h"

namespace quib {
namespace {

using testing::ProgramRun;

// Runs the program in a fresh directory, which is its current directory.
struct QuibrollCommand : ::testing::Test {
  using Outcome = ProgramRun::Outcome;

  void write(const char* name, const std::string& text) const { program.write(name, text); }
  Outcome run(const std::string& arguments) const { return program.run(arguments); }
  static std::string contentsOf(const std::filesystem::path& file) { return ProgramRun::contentsOf(file); }

  // The files the run left in its directory, besides the script.
  std::size_t filesBesides(const char* script) const {
    std::size_t count = 0;
    // Adds one for each entry whose name differs from the script's. The captured output does not
    // count, because ProgramRun keeps it in a second directory.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) count += entry.path().filename() != script;
    return count;
  }

  ProgramRun program;
  // Bound to program's own path, so program must be declared before it.
  const std::filesystem::path& directory = program.directory();  // the run's current directory
};

TEST_F(QuibrollCommand, HelpAndVersionPrintToStandardOutput) {
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usageText());
  EXPECT_EQ(help.err, "");
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, versionText());
}

// Status 2 covers faults in what the user supplied. The message names the option and is followed
// by the usage hint, while standard output stays empty. A bare --headless and a clock with hour 99
// get the same status.
TEST_F(QuibrollCommand, ABadCommandLineGivesAMessageAHintAndStatusTwo) {
  const Outcome bad = run("--headless --bogus");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "quibroll: unknown option '--bogus'\n" + usageHint());
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(run("--headless").status, 2);
  EXPECT_EQ(run("--clock 99:00:00").status, 2);
}

TEST_F(QuibrollCommand, AMalformedScriptIsReportedBeforeAnythingRuns) {
  write("run.txt", "dump first.txt\nwait 1s\nkey Space\nwait a while\nquit\n");
  const Outcome bad = run("--headless --script run.txt");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "run.txt:4: wait takes one duration: write it as 2.5s, 300ms or 18t\n");
  EXPECT_EQ(filesBesides("run.txt"), 0u);
}

TEST_F(QuibrollCommand, AScriptThatCannotBeReadIsStatusTwo) {
  const Outcome missing = run("--headless --script nowhere.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "nowhere.txt: cannot be read: No such file or directory\n");
}

TEST_F(QuibrollCommand, AHeadlessRunCarriesOutTheScriptAndEndsAtQuit) {
  write("run.txt", "# the first look at the screen\ndump start.txt\nshot start.png\nquit\n");
  const Outcome ran = run("--headless --script run.txt --clock 08:00:00");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "");
  // Eleven characters are the dump's header line with its newline. The dump comes before any wait,
  // so it catches the 80 by 25 text screen at the start.
  EXPECT_EQ(contentsOf(directory / "start.txt").substr(0, 11), "text 80 25\n");
  // A PNG file begins with one byte that is not text, then these three letters.
  EXPECT_EQ(contentsOf(directory / "start.png").substr(1, 3), "PNG");
}

// The script has no quit, so the run depends on the headless platform's own time limits to end,
// and such an end counts as success.
TEST_F(QuibrollCommand, AHeadlessRunWithNothingLeftToDoEndsByItself) {
  write("run.txt", "key Enter\n");
  const Outcome ran = run("--headless --script run.txt");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
}

// The script parses, so the failure comes during the run and gives status 1 instead of 2. The
// message repeats the path as the script wrote it.
TEST_F(QuibrollCommand, AShotThatCannotBeWrittenEndsTheRunWithStatusOne) {
  write("run.txt", "shot no/such/dir/a.png\nquit\n");
  const Outcome failed = run("--headless --script run.txt");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "cannot write the picture no/such/dir/a.png: No such file or directory\n");
}

}  // namespace
}  // namespace quib
