// quibroll --verify as a program: its output, its exit status, standard
// input; and a recording's data files laid down by --script.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace quib::testing {
namespace {

// The data files are given as hexadecimal bytes: 41 42 43 2c is "ABC,". The word absent marks a
// file that must not exist. The keys stop at 14 s, long before the course is over, which makes
// this recording the incomplete one.
const char* const kShortCourse =
    "# quibroll 1.0.0\n"
    "clock 08:00:00\n"
    "file QUIBSPED.DAT 2032323830200d0a\n"
    "file QUIBROLL.DAT 4142432c303a31323a33342c2036200d0a\n"
    "file TEMPQUIB.DAT absent\n"
    "at 12\nkey G\nat 14\nkey 1\n";

// Extends the short recording to a full course. Each hole takes three keys two seconds apart, and
// a further Space follows each hole but the last, so hole n (from 0) starts at 16 + 7n seconds.
// The sixth starts at 51; its keys come at 51, 53 and 55, and the closing N and Space at 59 and
// 61.
std::string sixForfeits() {
  std::string text = kShortCourse;
  int t = 16;
  for (int hole = 0; hole < 6; ++hole) {
    for (const char* key : {"Space", "N", "Y"}) {
      text += "at " + std::to_string(t) + "\nkey " + key + "\n";
      t += 2;
    }
    if (hole < 5) text += "at " + std::to_string(t++) + "\nkey Space\n";
  }
  return text + "at " + std::to_string(t + 2) + "\nkey N\nat " + std::to_string(t + 4) + "\nkey Space\n";
}

// Status 0 means finished, 1 a recording that was played but did not reach the end, and 2 input
// that is missing or not a recording. The limit of 20 s stops a course whose keys run to 61 s.
TEST(VerifyCommand, SaysWhatARecordingProvesWithItsExitStatus) {
  ProgramRun program;
  program.write("course.txt", sixForfeits());
  program.write("short.txt", kShortCourse);
  program.write("junk.txt", "\x01\x02 not a recording\n");
  const struct {
    const char* arguments;
    int status;
    const char* says;
  } cases[] = {
      {"--verify course.txt", 0, "quibroll 1.0.0: finished\n"},
      {"--verify course.txt --json", 0, "{\"version\":\"1.0.0\",\"result\":\"finished\",\"reason\":\"\""},
      {"--verify short.txt --json", 1,
       "\"result\":\"incomplete\",\"reason\":\"the recording ends before its course does"},
      {"--verify junk.txt --json", 2, "\"result\":\"invalid\",\"reason\":\"not a recording: line 1: unknown command"},
      {"--verify missing.txt", 2, "missing.txt: cannot be read: No such file or directory"},
      {"--verify course.txt --json --max-emulated-seconds 20", 1, "limit of 20 s of emulated time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun::Outcome outcome = program.run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    // The verdict is looked for on standard output in each case, the unreadable file included.
    EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out;
    if (std::string(c.arguments).find("--json") != std::string::npos) {
      // JSON output is one line: its first newline is its last character.
      EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1);
    }
  }
  // Nothing was written beside the recordings.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(program.directory())) ++files;
  // These are the three recordings written above. The data files they name are not laid down by
  // --verify, unlike in a --script run.
  EXPECT_EQ(files, 3);
}

TEST(VerifyCommand, ReadsTheStandardInputForADash) {
  ProgramRun program;
  program.write("course.txt", sixForfeits());
  const ProgramRun::Outcome fromFile = program.run("--verify course.txt --json");
  const std::string out = (program.directory() / "stdin.out").string();
  // Builds its own command because ProgramRun::run ends with a redirection from /dev/null, which
  // would override one given in the arguments.
  const std::string command = "cd '" + program.directory().string() + "' && '" + QUIBROLL_BINARY +
                              "' --verify - --json <course.txt >'" + out + "'";
  const int status = std::system(command.c_str());
  // The exit status has a meaning only if the program ended normally, so that is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ProgramRun::contentsOf(out), fromFile.out);
}

TEST(VerifyCommand, AScriptLaysDownItsDataFilesBeforeTheRun) {
  ProgramRun program;
  program.write("course.txt", sixForfeits());
  // The recording says this file is absent, so the copy put here has to be gone after the run.
  program.write("TEMPQUIB.DAT", " 1 \r\n");
  program.write("QUIBFLKR.DAT", "mine\r\n");
  const ProgramRun::Outcome outcome = program.run("--headless --script course.txt");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The text is the recording's hexadecimal bytes decoded, and it is still the same after a course
  // of six forfeited holes.
  EXPECT_EQ(ProgramRun::contentsOf(program.directory() / "QUIBROLL.DAT"), "ABC,0:12:34, 6 \r\n");
  EXPECT_EQ(ProgramRun::contentsOf(program.directory() / "QUIBSPED.DAT"), " 2280 \r\n");
  EXPECT_FALSE(std::filesystem::exists(program.directory() / "TEMPQUIB.DAT"));
  // A file the recording does not name is left as it is.
  EXPECT_EQ(ProgramRun::contentsOf(program.directory() / "QUIBFLKR.DAT"), "mine\r\n");
}

}  // namespace
}  // namespace quib::testing
