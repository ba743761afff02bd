#include "league/verifier_process.h"

#include <sys/socket.h>

#include <fstream>

#include <gtest/gtest.h>
#include <netinet/in.h>

#include "league_support.h"

namespace quib::league {
namespace {

// A verifier is run as it would be for a job: limited, in a scratch folder
// under a root of the test's own, sandboxed where bubblewrap works (always
// in CI).
class VerifierProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox = sandboxWorks();
    if (!sandbox && testing::inCi()) FAIL() << "bubblewrap must work in CI";
    // Only the cases that exercise a limit bring it within reach.
    limits = testing::unreachedLimits();
    if (kVerifierAddressSpace > 0) limits.addressSpace = std::size_t{512} << 20;
  }
  VerifierRun hostile(std::vector<std::string> arguments) {
    return runVerifier(Verifier{QUIBROLL_HOSTILE_VERIFIER, std::move(arguments), sandbox}, "", limits, root);
  }

  // Nothing is left of the scratch folders once a run is over.
  void expectNoScratchLeft() { EXPECT_TRUE(std::filesystem::is_empty(root)); }

  const testing::TestFolder rootFolder, outsideFolder;
  const std::filesystem::path& root = rootFolder.path();
  const std::filesystem::path& outside = outsideFolder.path();
  bool sandbox = false;
  VerifierLimits limits;
};

TEST_F(VerifierProcessTest, NothingIsWrittenOutsideItsFolder) {
  if (!sandbox) GTEST_SKIP() << "bubblewrap does not work here";
  const std::filesystem::path target = outside / "escaped.txt";
  const VerifierRun run = hostile({"write", target.string()});
  EXPECT_EQ(run.ending, VerifierRun::Ending::Exited);
  EXPECT_EQ(run.answer, "outside refused, inside written\n");
  EXPECT_FALSE(std::filesystem::exists(target));
  const std::filesystem::path escaped = std::filesystem::current_path() / "escaped.txt";
  const VerifierRun home = hostile({"write", escaped.string()});
  // A build folder under /tmp lies, inside the sandbox, in a private /tmp of
  // its own: a write there may succeed, but it never reaches the disk.
  if (escaped.string().rfind("/tmp/", 0) == 0) {
    EXPECT_TRUE(home.answer == "outside refused, inside written\n" ||
                home.answer == "outside written, inside written\n")
        << home.answer;
  } else {
    EXPECT_EQ(home.answer, "outside refused, inside written\n");
  }
  EXPECT_FALSE(std::filesystem::exists(escaped));
  expectNoScratchLeft();
}

TEST_F(VerifierProcessTest, ThereIsNoNetwork) {
  if (!sandbox) GTEST_SKIP() << "bubblewrap does not work here";
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t size = sizeof at;
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
  const VerifierRun run = hostile({"connect", std::to_string(ntohs(at.sin_port))});
  close(listener);
  EXPECT_EQ(run.answer, "no network\n");
}

TEST_F(VerifierProcessTest, EveryWayOfNotStoppingIsStoppedAtItsLimit) {
  // The CPU limit ends a verifier that computes or writes forever (a signal),
  // the wall time one that sleeps; a child left holding the output open is
  // ended with it (by the wall time, or at once with the sandbox's process
  // namespace). Each case has only the limit it tests within reach, so that
  // a busy machine cannot make another limit end it first: one that sleeps
  // spends no CPU time, one that computes is given all the wall time it needs.
  struct Case {
    std::string mode;
    bool wallTimeReached;
    VerifierRun::Ending ending;
  };
  using E = VerifierRun::Ending;
  const VerifierLimits unreached = limits;
  for (const Case& c : std::vector<Case>{{"hang", true, E::TimedOut},
                                         {"spin", false, E::Killed},
                                         {"flood", false, E::Killed},
                                         {"linger", !sandbox, sandbox ? E::Exited : E::TimedOut}}) {
    limits = unreached;
    if (c.wallTimeReached) {
      limits.wallTime = std::chrono::milliseconds(500);
    } else {
      limits.cpuSeconds = 1;
    }
    const VerifierRun run = hostile({c.mode});
    EXPECT_EQ(run.ending, c.ending) << c.mode << " ended as " << static_cast<int>(run.ending) << ", status "
                                    << run.status;
    if (run.ending == E::Killed) {
      EXPECT_EQ(run.status, SIGXCPU) << c.mode;
    }
    EXPECT_LE(run.answer.size(), limits.largestAnswer) << c.mode;
  }
  limits = unreached;
  if (limits.addressSpace > 0) {
    const VerifierRun eat = hostile({"eat"});
    EXPECT_EQ(eat.ending, VerifierRun::Ending::Exited);
    EXPECT_EQ(eat.status, 3) << "memory runs out at the address-space limit: " << eat.answer;
  }
  expectNoScratchLeft();
}

TEST_F(VerifierProcessTest, AProgramThatCannotStartIsAFaultOfItsOwn) {
  const VerifierRun run =
      runVerifier(Verifier{root / "no-such-verifier", {}, false}, "# quibroll 1.0.0\n", limits, root);
  EXPECT_EQ(run.ending, VerifierRun::Ending::Exited);
  EXPECT_EQ(run.status, 127);
  // A program named from the current folder is found from the scratch folder too.
  const std::filesystem::path relative = std::filesystem::relative(QUIBROLL_HOSTILE_VERIFIER);
  ASSERT_TRUE(relative.is_relative());
  const VerifierRun near = runVerifier(Verifier{relative, {"connect", "1"}, sandbox}, "", limits, root);
  EXPECT_EQ(near.ending, VerifierRun::Ending::Exited) << near.errors;
  EXPECT_EQ(near.status, 0);
  const VerifierRun nowhere = runVerifier(Verifier{"/bin/true", {}, false}, "", limits, root / "missing");
  EXPECT_EQ(nowhere.ending, VerifierRun::Ending::NotStarted);
}

// The game's own verifier, given a recording that asks to write outside its
// folder and to replay far longer than any course: it carries out none of
// the writes and stops at its emulated-time cap.
TEST_F(VerifierProcessTest, TheGameRefusesAHostileRecordingsWritesAndStopsAtItsCap) {
  const std::filesystem::path target = outside / "dumped.txt";
  const std::string recording = "# quibroll 1.0.0\nclock 12:00:00\nat 15\nkey G\ndump " + target.string() +
                                "\nshot ../escaped.png\nat 100000\nkey Space\n";
  limits.emulatedSeconds = 120;
  const VerifierRun run =
      runVerifier(Verifier{testing::verifierProgram(), verifyArguments(limits), sandbox}, recording, limits, root);
  ASSERT_EQ(run.ending, VerifierRun::Ending::Exited) << run.errors;
  EXPECT_EQ(run.status, 1) << run.answer;
  const auto answer = parseJson(run.answer.substr(0, run.answer.find('\n')));
  ASSERT_TRUE(answer) << run.answer;
  EXPECT_EQ((*answer)["result"].text(), "incomplete");
  EXPECT_LE((*answer)["emulatedSeconds"].number(), 121);
  EXPECT_EQ((*answer)["refused"].items().size(), 2u) << run.answer;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "escaped.png"));
  EXPECT_FALSE(std::filesystem::exists(root / "escaped.png"));
  expectNoScratchLeft();
}

}  // namespace
}  // namespace quib::league
