#include "app/solver/solve_command.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/script.h"
#include "app/verification.h"
#include "app/version.h"
#include "support/test_machine.h"

namespace quib {
namespace {

// The file quibroll --solve writes begins with a recording's header: --verify
// names the build that solved it, and the league takes it as it is.
TEST(SolveCommand, TheScriptBeginsWithTheHeaderOfARecording) {
  const std::filesystem::path folder = testing::TestMachine::freshDirectory();
  CommandLine options;
  options.solve = folder / "course.script";
  options.clock = 12 * 3600 * kSecond + 5 * kSecond;  // maze 9 first
  options.solving.holes = 1;
  options.solving.seconds = 1;
  // Its exit status says whether the hole was won, which a second of search
  // on a busy machine may not decide; the file is written either way.
  solveCommand(options);
  std::ifstream file(*options.solve, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  file.close();  // Windows removes no file that is open
  std::filesystem::remove_all(folder);

  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "# quibroll " + std::string(kVersion) + "\n");
  // The second line says that a program wrote it, which a league reads.
  EXPECT_EQ(text.find(std::string(kSolverMark) + "\nclock 12:00:05.00\n"), text.find('\n') + 1) << text;
  const Verification v = verifyRecording(text);
  EXPECT_NE(v.result, Verification::Result::Invalid) << v.reason;
  EXPECT_EQ(v.recordedBy, std::string(kVersion));
  EXPECT_NE(verificationText(v).find("recorded by:      quibroll " + std::string(kVersion) + "\n"), std::string::npos)
      << verificationText(v);
  EXPECT_EQ(leagueRecordingProblem(text), std::nullopt);
}

}  // namespace
}  // namespace quib
