/*
 * Replays recorded key scripts through `verifyRecording` and checks what the resulting
 * `Verification` says about the course, the refused commands, the digests and the exit status.
 * Most tests start from the text of `forfeitedCourse` and edit it by searching for exact fragments
 * such as "at 21.0\nkey N", so the layout and times it writes are part of what the tests rely on.
 * The `Verifying` fixture redirects both TMPDIR and the current directory into a folder of its
 * own, which lets a test prove that a replay leaves nothing behind. The last test needs no
 * fixture, as it checks only the text of a recording.
 */
#include "app/verification.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "app/version.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// A six-hole course, each hole steered once and then forfeited, from the
// standard speed; the program's farewell ends it.
std::string forfeitedCourse(const std::string& clock = "08:00:00", const std::string& speedHex = "2032323830200d0a") {
  std::string text =
      "# quibroll 1.0.0\nclock " + clock + "\nfile QUIBSPED.DAT " + speedHex + "\nat 12\nkey G\nat 14\nkey 1\n";
  double t = 16;
  // Writes one key at the current time and then moves the time on, so `after` is the gap to the
  // following key. In the first hole Space falls at 16.0, F at 19.0, N at 21.0 and Y at 22.0.
  const auto key = [&](const char* name, double after) {
    char line[64];
    std::snprintf(line, sizeof line, "at %.1f\nkey %s\n", t, name);
    text += line;
    t += after;
  };
  for (int hole = 0; hole < 6; ++hole) {
    key("Space", 3);
    // The gap after F grows with the hole, which gives each hole a time of its own: 3 + 2 + hole
    // seconds lie between Space and N, from 5 in the first to 10 in the sixth.
    key("F", 2 + hole);
    key("N", 1);
    key("Y", 4);
    // The sixth hole has no Space after its forfeit, because the course ends there and the N below
    // is the next key.
    if (hole < 5) key("Space", 2);
  }
  key("N", 2);
  key("Space", 0);
  return text;
}

std::string expiringCourse() {
  return testing::readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "bench/expiring_course.script");
}

// The expiring course takes 21624 s of emulated time, about six hours, so a limit of one day
// leaves it room to finish.
VerifyLimits longEnough() {
  VerifyLimits limits;
  limits.longestEmulated = 86400 * kSecond;
  return limits;
}

// A folder of the test's own as $TMPDIR, so that the verifier's scratch
// folders can be seen, and as the current directory, so that a file written
// there would show.
class Verifying : public ::testing::Test {
 protected:
  // Saves the old settings before replacing them, since `TearDown` has nothing else to restore
  // them from.
  void SetUp() override {
    folder = testing::TestMachine::freshDirectory();
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "cwd");
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer that getenv returns may no longer hold after setenv.
    if (old != nullptr) oldTmp = old;
    ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    oldCwd = fs::current_path();
    fs::current_path(folder / "cwd");
  }
  void TearDown() override {
    // Leaves the folder before it is removed; otherwise the process would be standing in a deleted
    // directory.
    fs::current_path(oldCwd);
    if (oldTmp) {
      ::setenv("TMPDIR", oldTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(folder);
  }
  // Throws if the path doesn't exist, so a true result also shows that the folder itself was left
  // in place.
  bool empty(const fs::path& path) const { return fs::is_empty(path); }

  fs::path folder;
  fs::path oldCwd;
  // Empty when TMPDIR was not set at all, which `TearDown` answers by unsetting it instead of
  // setting it to an empty text.
  std::optional<std::string> oldTmp;
};

TEST_F(Verifying, AForfeitedCourseIsFinishedWithEachHoleAndNoBestScore) {
  const Verification v = verifyRecording(forfeitedCourse());
  EXPECT_EQ(v.result, Verification::Result::Finished) << v.reason;
  EXPECT_EQ(verificationExitStatus(v), 0);
  EXPECT_EQ(v.reason, "");
  EXPECT_EQ(v.recordedBy, "1.0.0");
  EXPECT_EQ(v.startClock, 8 * 3600 * kSecond);
  EXPECT_EQ(v.course.length, 6);
  ASSERT_EQ(v.course.holes.size(), 6u);
  // Each hole ran from its key to the forfeit's Y: 5, 6, ... 10 seconds.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v.course.holes[i].hole, i + 1);
    EXPECT_TRUE(v.course.holes[i].forfeit);
    // The zero is added by hand for one-digit seconds: i = 4 gives "0:00:09" and i = 5 gives
    // "0:00:10".
    EXPECT_EQ(v.course.holes[i].time, "0:00:" + std::string(i + 5 < 10 ? "0" : "") + std::to_string(i + 5));
    EXPECT_GE(v.course.holes[i].maze, 1);
    EXPECT_LE(v.course.holes[i].maze, 12);
  }
  // 5 + 6 + 7 + 8 + 9 + 10 seconds. The waits between the holes are not in it.
  EXPECT_EQ(v.course.total, "0:00:45");
  EXPECT_EQ(v.course.forfeits(), 6);
  EXPECT_FALSE(v.course.qualified);
  EXPECT_GT(v.frames, 0);
  EXPECT_EQ(v.holeStarts.size(), 6u);
  // The scratch folder is gone, and nothing was written anywhere else.
  EXPECT_TRUE(empty(folder / "tmp"));
  EXPECT_TRUE(empty(folder / "cwd"));
}

TEST_F(Verifying, ACourseThatEntersTheBestScoresShowsItsTotalAndInitials) {
  const Verification v = verifyRecording(expiringCourse(), longEnough());
  EXPECT_EQ(v.result, Verification::Result::Finished) << v.reason;
  // Six holes at the limit of eight minutes each. An expired hole is not a forfeit, so the course
  // still has a total and can qualify.
  EXPECT_EQ(v.course.total, "0:48:00");
  EXPECT_EQ(v.course.forfeits(), 0);
  EXPECT_TRUE(v.course.qualified);
  EXPECT_EQ(v.course.initials, "ABC");
  for (const HoleResult& hole : v.course.holes) EXPECT_EQ(hole.time, "0:08:00");
  EXPECT_EQ(v.emulated, 21624 * kSecond);
}

TEST_F(Verifying, TheSameRecordingGivesTheSameDigestsWhateverTheFolderHolds) {
  const Verification first = verifyRecording(forfeitedCourse());
  // The relative names land in `folder / "cwd"`, which `SetUp` made current. A replay that read
  // these files would meet another best score and another speed.
  testing::writeBytes("QUIBROLL.DAT", "XYZ,0:00:01, 6 \r\n");
  testing::writeBytes("QUIBSPED.DAT", " 1 \r\n");
  fs::create_directories(folder / "tmp" / "other");
  const Verification again = verifyRecording(forfeitedCourse());
  EXPECT_EQ(again.finalDigest, first.finalDigest);
  EXPECT_EQ(again.recordingDigest, first.recordingDigest);
  EXPECT_EQ(verificationJson(again), verificationJson(first));
}

// Each tampering is told apart from the original, and none crashes.
TEST_F(Verifying, TamperedRecordingsAreToldApart) {
  const std::string original = forfeitedCourse();
  const Verification proof = verifyRecording(original);
  ASSERT_EQ(proof.result, Verification::Result::Finished);
  // Returns a changed copy and leaves `original` as it is. The check on `at` names the missing
  // fragment if the layout of the script ever changes.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Each case pairs a changed text with the expected result and a predicate for the trace that the
  // change must leave. The garbage is given its length of 19 because it contains NUL bytes, at
  // which a plain literal would end.
  const struct {
    const char* what;
    std::string text;
    Verification::Result result;
    std::function<bool(const Verification&)> differs;
  } cases[] = {
      // The first hole's forfeit a tick (55 ms) later: more frames of play.
      {"a key moved by one tick", replaced("at 21.0\nkey N", "at 21.054925401\nkey N"), Verification::Result::Finished,
       [&](const Verification& v) { return v.frames != proof.frames; }},
      // Speed 2281 instead of 2280: every frame a little longer.
      {"a file changed by one byte", forfeitedCourse("08:00:00", "2032323831200d0a"), Verification::Result::Finished,
       [&](const Verification& v) { return v.frames != proof.frames && v.finalDigest != proof.finalDigest; }},
      // Another second at the start draws another order of mazes.
      {"the clock changed", forfeitedCourse("08:00:01"), Verification::Result::Finished,
       [&](const Verification& v) {
         // One hole with another maze is enough; some mazes may well fall in the same place in
         // both orders.
         bool other = false;
         for (std::size_t i = 0; i < v.course.holes.size(); ++i) {
           other = other || v.course.holes[i].maze != proof.course.holes[i].maze;
         }
         return other;
       }},
      {"truncated", original.substr(0, original.size() / 2), Verification::Result::Incomplete,
       [](const Verification& v) { return v.reason.find("before its course does") != std::string::npos; }},
      {"truncated inside a line", original.substr(0, original.find("key 1") + 4), Verification::Result::Invalid,
       [](const Verification& v) { return v.reason.find("line") != std::string::npos; }},
      {"garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\xff\xfe garbage",
                   19),
       Verification::Result::Invalid,
       [](const Verification& v) { return v.reason.find("not a recording") != std::string::npos; }},
      {"empty", "", Verification::Result::Incomplete,
       [](const Verification& v) { return v.reason == "the recording ends before a course begins"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Verification v = verifyRecording(c.text);
    EXPECT_EQ(v.result, c.result) << v.reason;
    // Holds for unfinished and invalid recordings too, because the digest follows the text and not
    // the outcome of the replay.
    EXPECT_NE(v.recordingDigest, proof.recordingDigest);
    EXPECT_TRUE(c.differs(v)) << verificationJson(v);
    EXPECT_EQ(verificationExitStatus(v), c.result == Verification::Result::Finished     ? 0
                                         : c.result == Verification::Result::Incomplete ? 1
                                                                                        : 2);
  }
}

TEST_F(Verifying, ShotsAndDumpsAreRefusedAndWriteNothing) {
  std::string text = forfeitedCourse();
  const std::string outside = (folder / "outside.txt").string();
  text.insert(text.find("at 14"), "shot ../x.png\ndump " + outside + "\nshot hole.png\n");
  const Verification v = verifyRecording(text);
  EXPECT_EQ(v.result, Verification::Result::Finished);
  EXPECT_EQ(v.refused,
            (std::vector<std::string>{"line 6: shot ../x.png", "line 7: dump " + outside, "line 8: shot hole.png"}));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(folder / "x.png"));
  EXPECT_TRUE(empty(folder / "cwd"));
  EXPECT_TRUE(empty(folder / "tmp"));
  EXPECT_NE(verificationJson(v).find("\"refused\":[\"line 6: shot ../x.png\""), std::string::npos);
}

TEST_F(Verifying, TheEmulatedTimeIsBounded) {
  VerifyLimits limits;
  limits.longestEmulated = 600 * kSecond;
  const Verification v = verifyRecording(expiringCourse(), limits);
  EXPECT_EQ(v.result, Verification::Result::Incomplete);
  EXPECT_EQ(v.reason, "the replay reached its limit of 600 s of emulated time");
  // The replay may run a little past the limit before it stops, so up to a second more is
  // accepted.
  EXPECT_LE(v.emulated, 601 * kSecond);
  // A recording that waits for nothing forever is bounded as well.
  const Verification idle = verifyRecording("at 999999\nkey G\n", limits);
  EXPECT_EQ(idle.result, Verification::Result::Incomplete);
  // Here the limit is met exactly: the only key is due far beyond it, and the time goes no further
  // than 600 s.
  EXPECT_EQ(idle.emulated, 600 * kSecond);
}

TEST_F(Verifying, ATooLargeRecordingIsNotOne) {
  VerifyLimits limits;
  limits.largestRecording = 100;
  // One byte over the limit.
  const Verification v = verifyRecording(std::string(101, '#'), limits);
  EXPECT_EQ(v.result, Verification::Result::Invalid);
  EXPECT_NE(v.reason.find("too large"), std::string::npos);
}

TEST_F(Verifying, AFileThatCannotBeLaidDownEndsTheReplayWithTheReason) {
  // An empty speed file makes the game's own reading fail.
  std::string text = forfeitedCourse();
  // The replaced fragment is 34 characters long: 18 up to and including the second space, then 16
  // hex digits.
  text.replace(text.find("file QUIBSPED.DAT 2032323830200d0a"), 34, "file QUIBSPED.DAT empty");
  const Verification v = verifyRecording(text);
  // Incomplete and not Invalid, because the script itself parses and the failure comes only while
  // it is replayed.
  EXPECT_EQ(v.result, Verification::Result::Incomplete);
  EXPECT_NE(v.reason.find("QUIBSPED.DAT"), std::string::npos) << v.reason;
}

TEST_F(Verifying, TheJsonLineHoldsTheAgreedFieldsInOrder) {
  const std::string json = verificationJson(verifyRecording(forfeitedCourse()));
  EXPECT_EQ(json.find('\n'), std::string::npos);
  // The whole line must match, so an added, missing or reordered field fails the test. The nine
  // decimals of the emulated seconds keep the full nanoseconds.
  const std::regex form(
      R"(\{"version":"[^"]+","result":"finished","reason":"","clock":"08:00:00\.00","course":6,)"
      R"("holes":\[(\{"hole":\d+,"maze":\d+,"time":"\d:\d\d:\d\d","forfeit":(true|false)\},?){6}\],)"
      R"("total":"0:00:45","forfeits":6,"qualified":false,"initials":"","emulatedSeconds":\d+\.\d{9},)"
      R"("frames":\d+,"recordingDigest":"[0-9a-f]{64}","finalDigest":"[0-9a-f]{64}","speedChanged":false,)"
      R"("refused":\[\]\})");
  EXPECT_TRUE(std::regex_match(json, form)) << json;
  EXPECT_NE(json.find("\"version\":\"" + std::string(kVersion) + "\""), std::string::npos);
  // Text of any bytes stays valid JSON.
  const std::string odd = verificationJson(invalidRecording("a \"quote\", a \\ and \x01\xff", ""));
  EXPECT_NE(odd.find(R"("reason":"a \"quote\", a \\ and \u0001\u00ff")"), std::string::npos) << odd;
  EXPECT_NE(odd.find(R"("recordingDigest":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")"),
            std::string::npos);
}

TEST_F(Verifying, AChangeOfSpeedDuringTheCourseIsNoted) {
  std::string text = forfeitedCourse();
  // In the first hole: O, 1 (speed), 3 (faster), then 3 (back to the game).
  text.insert(text.find("at 21.0\nkey N"), "at 19.5\nkey O\nat 20\nkey 1\nat 20.5\nkey 3\nat 20.8\nkey 3\n");
  const Verification v = verifyRecording(text);
  EXPECT_EQ(v.result, Verification::Result::Finished) << v.reason;
  EXPECT_TRUE(v.course.speedChanged);
  // The same course without the inserted keys, to show that the flag comes from them.
  EXPECT_FALSE(verifyRecording(forfeitedCourse()).course.speedChanged);
}

TEST(LeagueRecordings, HoldOnlyTheHeaderClockAtAndKey) {
  EXPECT_EQ(leagueRecordingProblem("# quibroll 1.0.0\nclock 08:00:00\nat 12  # the title\nkey G\n"), std::nullopt);
  // `says` is a fragment that the problem must contain: the missing header, the name of the
  // command that is not allowed, or the line of a word that is no command.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"clock 08:00:00\nat 12\nkey G\n", "header"},
      {"# quibroll 1.0.0\nwait 12s\nkey G\n", "not wait"},
      {"# quibroll 1.0.0\nfile QUIBSPED.DAT empty\n", "not file"},
      {"# quibroll 1.0.0\nshot x.png\n", "not shot"},
      {"# quibroll 1.0.0\nquit\n", "not quit"},
      {"# quibroll 1.0.0\njump\n", "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> problem = leagueRecordingProblem(c.text);
    // Must stop the test when there is no problem, since the next line dereferences it.
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace quib
