/*
 * Replays recordings of the game through the verifier and pins down what it reports: the result,
 * the course, the digests, the settings and the exit status. A recording is plain text, so a test
 * mostly takes a known good one, edits or inserts a few commands, passes it to verifyRecording and
 * then reads the Verification directly and through its text and JSON forms. Tests that replay a
 * course share a fixture which redirects the process's TMPDIR and current directory, so they must
 * not run at the same time within one process. The league and practice tests need no such folder,
 * as they judge the text of a recording and not a replayed course.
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
#include "support/forfeited_course.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using testing::forfeitedCourse;

// Found through the source folder and not the current directory, which the fixture has already
// changed when a test calls this.
std::string expiringCourse() {
  return testing::readBytes(fs::path(QUIBROLL_SOURCE_DIR) / "bench/expiring_course.script");
}

// One day of emulated time, the highest value that the verifier's own limit message offers. The
// expiring course needs 21624 s of it, a little over six hours.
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
  // The old values are read before they are replaced. The two subfolders must exist before TMPDIR
  // and the current directory point at them, since current_path throws for a missing folder.
  void SetUp() override {
    folder = testing::TestMachine::freshDirectory();
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "cwd");
    const char* old = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    if (old != nullptr) oldTmp = old;
    ::setenv("TMPDIR", (folder / "tmp").string().c_str(), 1);
    oldCwd = fs::current_path();
    fs::current_path(folder / "cwd");
  }
  void TearDown() override {
    // Leave the test's folder before removing it below, or the process would be left in a current
    // directory that no longer exists and later relative paths would fail.
    fs::current_path(oldCwd);
    // A variable that was unset is unset again and not set to an empty string, which is a
    // different state to whoever reads it next.
    if (oldTmp) {
      ::setenv("TMPDIR", oldTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(folder);
  }
  // This overload throws when the path is missing, so a check also fails if the folder itself has
  // been deleted and not just emptied.
  bool empty(const fs::path& path) const { return fs::is_empty(path); }

  fs::path folder;
  fs::path oldCwd;
  // Holds no value when TMPDIR was not set before the test.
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
  // An assertion that stops the test, because the loop below indexes six holes.
  ASSERT_EQ(v.course.holes.size(), 6u);
  // Each hole ran from its key to the forfeit's Y: 5, 6, ... 10 seconds.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v.course.holes[i].hole, i + 1);
    EXPECT_TRUE(v.course.holes[i].forfeit);
    // Pads the seconds to two digits: i = 4 gives "0:00:09" and i = 5 gives "0:00:10".
    EXPECT_EQ(v.course.holes[i].time, "0:00:" + std::string(i + 5 < 10 ? "0" : "") + std::to_string(i + 5));
    // The mazes are drawn by the game from the start clock, so just their range is checked here
    // and not their order.
    EXPECT_GE(v.course.holes[i].maze, 1);
    EXPECT_LE(v.course.holes[i].maze, 12);
  }
  // The sum of the six hole times: 5 + 6 + 7 + 8 + 9 + 10 = 45 seconds.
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
  // Six holes of eight minutes each make 48 minutes, which the loop below confirms hole by hole.
  EXPECT_EQ(v.course.total, "0:48:00");
  EXPECT_EQ(v.course.forfeits(), 0);
  EXPECT_TRUE(v.course.qualified);
  EXPECT_EQ(v.course.initials, "ABC");
  for (const HoleResult& hole : v.course.holes) EXPECT_EQ(hole.time, "0:08:00");
  // An exact figure, not a bound: emulation is deterministic, so a change in the timing of the
  // replay shows here even if the course's total stays the same.
  EXPECT_EQ(v.emulated, 21624 * kSecond);
}

TEST_F(Verifying, TheSameRecordingGivesTheSameDigestsWhateverTheFolderHolds) {
  const Verification first = verifyRecording(forfeitedCourse());
  // Relative names, so these land in the fixture's cwd folder. They carry the names of the game's
  // own score and speed files: a verifier that picked up files from the current directory would
  // start the second replay from other scores and another speed, and the digests would differ.
  testing::writeBytes("QUIBROLL.DAT", "XYZ,0:00:01, 6 \r\n");
  testing::writeBytes("QUIBSPED.DAT", " 1 \r\n");
  // A folder already present in the scratch area must not affect the second run either.
  fs::create_directories(folder / "tmp" / "other");
  const Verification again = verifyRecording(forfeitedCourse());
  EXPECT_EQ(again.finalDigest, first.finalDigest);
  EXPECT_EQ(again.recordingDigest, first.recordingDigest);
  // Comparing the whole JSON line also covers the fields that the digests do not name, such as the
  // frames and the emulated time.
  EXPECT_EQ(verificationJson(again), verificationJson(first));
}

// Each tampering is told apart from the original, and none crashes.
TEST_F(Verifying, TamperedRecordingsAreToldApart) {
  const std::string original = forfeitedCourse();
  const Verification proof = verifyRecording(original);
  // The cases below are measured against this replay, so there is no point in going on if it did
  // not finish.
  ASSERT_EQ(proof.result, Verification::Result::Finished);
  // Edits a fresh copy, so the cases do not affect one another, and changes the first match only.
  // A missing pattern is reported by EXPECT because ASSERT cannot be used in a function that
  // returns a value; replace then throws out_of_range.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The predicates hold a reference to the untouched replay and say what must differ from it, or
  // which reason must be given. "Truncated inside a line" keeps four characters of "key 1", so the
  // text ends in a key command without its key. The garbage is built with its length, 19, because
  // it contains zero bytes that would otherwise end the string early.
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
         bool other = false;
         // One hole with another maze is enough. The same index reads both lists, so this counts
         // on the changed course having no more holes than the untouched one.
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
    // Holds for the unfinished and invalid cases too: the digest identifies the recording's text
    // whether or not it could be replayed.
    EXPECT_NE(v.recordingDigest, proof.recordingDigest);
    EXPECT_TRUE(c.differs(v)) << verificationJson(v);
    // Scripts can rely on three answers: 0 for finished, 1 for incomplete and 2 for invalid.
    EXPECT_EQ(verificationExitStatus(v), c.result == Verification::Result::Finished     ? 0
                                         : c.result == Verification::Result::Incomplete ? 1
                                                                                        : 2);
  }
}

TEST_F(Verifying, ShotsAndDumpsAreRefusedAndWriteNothing) {
  std::string text = forfeitedCourse();
  // An absolute path that lies outside both watched subfolders, so it needs a check of its own
  // below.
  const std::string outside = (folder / "outside.txt").string();
  text.insert(text.find("at 14"), "shot ../x.png\ndump " + outside + "\nshot hole.png\n");
  const Verification v = verifyRecording(text);
  // A refused command is skipped and listed; it does not stop the replay or spoil its result.
  EXPECT_EQ(v.result, Verification::Result::Finished);
  EXPECT_EQ(v.refused,
            (std::vector<std::string>{"line 6: shot ../x.png", "line 7: dump " + outside, "line 8: shot hole.png"}));
  EXPECT_FALSE(fs::exists(outside));
  // Where "../x.png" would end up, seen from the cwd folder.
  EXPECT_FALSE(fs::exists(folder / "x.png"));
  EXPECT_TRUE(empty(folder / "cwd"));
  EXPECT_TRUE(empty(folder / "tmp"));
  EXPECT_NE(verificationJson(v).find("\"refused\":[\"line 6: shot ../x.png\""), std::string::npos);
}

TEST_F(Verifying, TheEmulatedTimeIsBounded) {
  VerifyLimits limits;
  // Far below the 21624 s that the expiring course needs, so the limit is certain to be reached.
  limits.longestEmulated = 600 * kSecond;
  const Verification v = verifyRecording(expiringCourse(), limits);
  EXPECT_EQ(v.result, Verification::Result::Incomplete);
  EXPECT_EQ(v.reason,
            "the replay reached its limit of 600 s of emulated time; --max-emulated-seconds N raises it, up to 86400");
  // The busy replay may run past the limit by up to one second, whereas the idle one below has to
  // stop at exactly 600 s.
  EXPECT_LE(v.emulated, 601 * kSecond);
  // A recording that waits for nothing forever is bounded as well.
  const Verification idle = verifyRecording("at 999999\nkey G\n", limits);
  EXPECT_EQ(idle.result, Verification::Result::Incomplete);
  EXPECT_EQ(idle.emulated, 600 * kSecond);
}

TEST_F(Verifying, ATooLargeRecordingIsNotOne) {
  VerifyLimits limits;
  // The recording is one byte over this. It consists of '#', which starts a comment in a
  // recording, so its size is the one thing left to object to.
  limits.largestRecording = 100;
  const Verification v = verifyRecording(std::string(101, '#'), limits);
  EXPECT_EQ(v.result, Verification::Result::Invalid);
  EXPECT_NE(v.reason.find("too large"), std::string::npos);
}

TEST_F(Verifying, AFileThatCannotBeLaidDownEndsTheReplayWithTheReason) {
  // An empty speed file makes the game's own reading fail.
  std::string text = forfeitedCourse();
  // 34 is the length of the text searched for: 18 characters up to the hex digits, then 16 digits.
  // The line end stays in place.
  text.replace(text.find("file QUIBSPED.DAT 2032323830200d0a"), 34, "file QUIBSPED.DAT empty");
  const Verification v = verifyRecording(text);
  // Incomplete and not invalid, since the recording itself is well formed and it is the replay
  // that cannot go on.
  EXPECT_EQ(v.result, Verification::Result::Incomplete);
  EXPECT_NE(v.reason.find("QUIBSPED.DAT"), std::string::npos) << v.reason;
}

TEST_F(Verifying, TheJsonLineHoldsTheAgreedFieldsInOrder) {
  const std::string json = verificationJson(verifyRecording(forfeitedCourse()));
  EXPECT_EQ(json.find('\n'), std::string::npos);
  // Matched against the whole line, so an added, missing or reordered field fails the test.
  // Readers of the JSON may depend on this form; change the pattern only together with them. The
  // emulated time has nine decimals, down to the nanosecond.
  const std::regex form(
      R"(\{"version":"[^"]+","result":"finished","reason":"","clock":"08:00:00\.00","course":6,)"
      R"("holes":\[(\{"hole":\d+,"maze":\d+,"time":"\d:\d\d:\d\d","forfeit":(true|false)\},?){6}\],)"
      R"("total":"0:00:45","forfeits":6,"qualified":false,"initials":"","emulatedSeconds":\d+\.\d{9},)"
      R"("frames":\d+,"recordingDigest":"[0-9a-f]{64}","finalDigest":"[0-9a-f]{64}","speedChanged":false,)"
      R"("refused":\[\],"recordedBy":"1\.0\.0","settings":\{"speedCount":2280,"snowSuppression":false,"sound":true\},)"
      R"("settingsChanges":\[\],"settingsChangeCount":0\})");
  EXPECT_TRUE(std::regex_match(json, form)) << json;
  // The program's own version, a separate field from recordedBy, which comes from the recording's
  // header.
  EXPECT_NE(json.find("\"version\":\"" + std::string(kVersion) + "\""), std::string::npos);
  // Text of any bytes stays valid JSON.
  const std::string odd = verificationJson(invalidRecording("a \"quote\", a \\ and \x01\xff", ""));
  EXPECT_NE(odd.find(R"("reason":"a \"quote\", a \\ and \u0001\u00ff")"), std::string::npos) << odd;
  EXPECT_NE(odd.find(R"("recordingDigest":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")"),
            std::string::npos);
}

// The same keys from three speed files: each count plays its own course,
// and the answer says which count it played.
TEST_F(Verifying, EachSpeedCountIsNamedBesideTheTotalItGives) {
  // Counts 100 and 1 give the same total, so the total alone does not tell which speed was played.
  // That is why the count has to be named beside it.
  const struct {
    const char* hex;
    int count;
    const char* total;
  } cases[] = {
      {"2032323830200d0a", 2280, "0:48:00"},
      {"20313030200d0a", 100, "0:32:14"},
      {"2031200d0a", 1, "0:32:14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string text = "# quibroll 1.0.0\n" + expiringCourse();
    // 15 is the length of the clock line with its line end, so the file command becomes the line
    // right after it and comes before the first key.
    text.insert(text.find("clock 08:00:02\n") + 15, "file QUIBSPED.DAT " + std::string(c.hex) + "\n");
    const Verification v = verifyRecording(text, longEnough());
    EXPECT_EQ(v.result, Verification::Result::Finished) << v.reason;
    EXPECT_EQ(v.course.total, c.total);
    // Has to hold before the optional is dereferenced.
    ASSERT_TRUE(v.startSettings);
    EXPECT_EQ(v.startSettings->speedCount, c.count);
    EXPECT_TRUE(v.settingsChanges.empty());
    const std::string count = std::to_string(c.count);
    // The line ends on both sides make this match a whole line, so count 1 cannot be satisfied by
    // the beginning of 100.
    EXPECT_NE(verificationText(v).find("\nspeed count:      " + count + ", from QUIBSPED.DAT\n"), std::string::npos)
        << verificationText(v);
    EXPECT_NE(verificationJson(v).find("\"settings\":{\"speedCount\":" + count + ",\"snowSuppression\":false,"),
              std::string::npos)
        << verificationJson(v);
  }
}

// The settings the files gave, the header's version, and what stands in
// for each when it is missing.
TEST_F(Verifying, TheStartSettingsSayWhichFilesGaveThem) {
  std::string flicker = forfeitedCourse();
  // The file has to be laid down before the first key. The reported reason is that the file
  // exists, not what it contains.
  flicker.insert(flicker.find("at 12\n"), "file QUIBFLKR.DAT 534e4f57205355505052455353494f4e204f4e0d0a\n");
  std::string noSpeedFile = forfeitedCourse();
  // "absent" leaves the game without the file, and it falls back to its default of 2280. That
  // differs from "empty", where the file exists but the game fails to read it.
  noSpeedFile.replace(noSpeedFile.find("file QUIBSPED.DAT 2032323830200d0a"), 34, "file QUIBSPED.DAT absent");
  // Cuts off the first 17 bytes, which relies on the header being the first line of the recording.
  const std::string noHeader = forfeitedCourse().substr(std::string("# quibroll 1.0.0\n").size());
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // of the text
    std::vector<std::string> json;   // parts of the JSON
  } cases[] = {
      {"snow suppression on",
       flicker,
       {"speed count:      2280, from QUIBSPED.DAT", "snow suppression: on, as QUIBFLKR.DAT exists",
        "sound:            on", "recorded by:      quibroll 1.0.0"},
       {R"("recordedBy":"1.0.0","settings":{"speedCount":2280,"snowSuppression":true,"sound":true})"}},
      {"the default speed",
       noSpeedFile,
       {"speed count:      2280, the game's default (the recording has no QUIBSPED.DAT)",
        "snow suppression: off, as there is no QUIBFLKR.DAT"},
       {R"("settings":{"speedCount":2280,"snowSuppression":false,"sound":true})"}},
      {"no header",
       noHeader,
       {"recorded by:      (no header)"},
       {R"("recordedBy":null,"settings":{"speedCount":2280,)"}},
      // The first course never began: the instructions still wait for a key.
      {"no course",
       "# quibroll 1.0.0\n",
       {"settings:         not seen (the replay ended before a course began)"},
       {R"("recordedBy":"1.0.0","settings":null,"settingsChanges":[],"settingsChangeCount":0})"}},
  };
  // The result is not checked, as the case without a course cannot finish and still has to give a
  // readable answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Verification v = verifyRecording(c.text);
    const std::string text = verificationText(v);
    const std::string json = verificationJson(v);
    for (const std::string& line : c.lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << text;
    for (const std::string& part : c.json) EXPECT_NE(json.find(part), std::string::npos) << json;
  }
}

// Each change, made in the first hole between its F and its forfeit's N (at
// 19 and 21 s), is named with the moment the game made it: after the key
// that made it and before the next one.
TEST_F(Verifying, AChangeOfASettingDuringTheCourseIsNamedWithItsMoment) {
  // A change must fall at or after madeBy and before next. The inserted times have to stay between
  // the F at 19 s and the N at 21 s, because the commands of a recording run in order of time.
  const struct {
    const char* what;
    const char* keys;  // inserted before the forfeit's N
    double madeBy;     // the key that makes the change
    double next;       // the key after it
    const char* changed;
    GameSettings after;
    const char* says;
  } cases[] = {
      // O, 1 (speed), 3 (faster); the last 3 goes to the hole.
      {"the speed", "at 19.5\nkey O\nat 20\nkey 1\nat 20.5\nkey 3\nat 20.8\nkey 3\n", 20.5, 20.8, "speedCount",
       GameSettings{1145, false, true}, "speed count 2280 -> 1145"},
      // O, 2 (snow suppression), Y.
      {"snow suppression", "at 19.5\nkey O\nat 20\nkey 2\nat 20.5\nkey Y\n", 20.5, 21, "snowSuppression",
       GameSettings{2280, true, true}, "snow suppression off -> on"},
      // T shows its message for a second, then the sound goes off.
      {"the sound", "at 19.5\nkey T\n", 19.5, 21, "sound", GameSettings{2280, false, false}, "sound on -> off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = forfeitedCourse();
    text.insert(text.find("at 21.0\nkey N"), c.keys);
    const Verification v = verifyRecording(text);
    EXPECT_EQ(v.result, Verification::Result::Finished) << v.reason;
    // Only a changed speed sets this flag; snow suppression and sound leave it false.
    EXPECT_EQ(v.course.speedChanged, std::string(c.changed) == "speedCount");
    ASSERT_EQ(v.settingsChanges.size(), 1u);
    const SettingsChange& change = v.settingsChanges[0];
    // The inner parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(change.before, (GameSettings{2280, false, true}));
    EXPECT_EQ(change.after, c.after);
    EXPECT_GE(change.at, static_cast<Nanos>(c.madeBy * kSecond));
    EXPECT_LT(change.at, static_cast<Nanos>(c.next * kSecond));
    // Seconds with three decimals, cut off and not rounded. Adding 1000 and dropping the first
    // digit keeps leading zeros: 45 ms gives 1045 and then "045", so 20.045 s is written "20.045".
    const std::string moment =
        std::to_string(change.at / kSecond) + "." + std::to_string(change.at % kSecond / kMillisecond + 1000).substr(1);
    EXPECT_NE(verificationText(v).find("\nsetting changed:  at " + moment + " s, " + c.says + "\n"), std::string::npos)
        << verificationText(v);
    const std::string json = verificationJson(v);
    // Compares whole seconds only, because the JSON carries more decimals than the moment built
    // above.
    EXPECT_NE(json.find(R"("settingsChanges":[{"emulatedSeconds":)" + std::to_string(change.at / kSecond) + "."),
              std::string::npos)
        << json;
    // The closing bracket right after the name proves that no second setting is listed as changed.
    EXPECT_NE(json.find(R"(,"changed":[")" + std::string(c.changed) + R"("],"speedCount":)"), std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("settingsChangeCount":1})"), std::string::npos) << json;
  }
  // The counterpart: without inserted keys the flag stays false.
  EXPECT_FALSE(verifyRecording(forfeitedCourse()).course.speedChanged);
}

// Speed, snow and sound changed in turn, then a new game: it reads back
// what the first game left, which is no change.
TEST_F(Verifying, ANewGameKeepsTheSettingsAndAddsNoChange) {
  // The changes are spaced so that each one is made before the next begins, and the sound has 4 s
  // to go off before Q. The recording stops in the second course, so the test looks at the
  // settings and hole starts and not at a finished result.
  const std::string text =
      "# quibroll 1.0.0\nclock 08:00:00\nfile QUIBSPED.DAT 2032323830200d0a\n"
      "at 12\nkey G\nat 14\nkey 1\nat 16\nkey Space\n"
      "at 19.5\nkey O\nat 20\nkey 1\nat 20.5\nkey 3\n"  // faster
      "at 22\nkey O\nat 22.5\nkey 2\nat 23\nkey Y\n"    // snow suppression on
      "at 25\nkey T\n"                                  // sound off
      "at 29\nkey Q\nat 30\nkey N\n"                    // a new game
      "at 40\nkey 1\nat 42\nkey Space\n";               // its course, and its first hole begun
  const Verification v = verifyRecording(text);
  ASSERT_TRUE(v.startSettings);
  // These are the settings at the start of the first course; the second course does not replace
  // them.
  EXPECT_EQ(*v.startSettings, (GameSettings{2280, false, true}));
  ASSERT_EQ(v.settingsChanges.size(), 3u) << verificationText(v);
  // The settings add up: each entry keeps what the earlier ones changed, so the last has the
  // faster speed, snow suppression on and sound off.
  EXPECT_EQ(v.settingsChanges[0].after, (GameSettings{1145, false, true}));
  EXPECT_EQ(v.settingsChanges[1].after, (GameSettings{1145, true, true}));
  EXPECT_EQ(v.settingsChanges[2].after, (GameSettings{1145, true, false}));
  EXPECT_LT(v.settingsChanges[0].at, v.settingsChanges[1].at);
  EXPECT_LT(v.settingsChanges[1].at, v.settingsChanges[2].at);
  // The second course began, and began from those settings.
  EXPECT_EQ(v.holeStarts.size(), 2u);
  // The key at 42 s starts this hole, so its start must come after that key.
  EXPECT_GT(v.holeStarts[1], 42 * kSecond);
}

// A recording that toggles the sound again and again lists the first
// changes and counts the rest, so that its answer stays short.
TEST_F(Verifying, ManyChangesAreListedUpToABoundAndCounted) {
  // Twenty more than are listed, which is the number expected in the closing line of the text.
  constexpr std::size_t kToggles = kListedSettingsChanges + 20;
  std::string text =
      "# quibroll 1.0.0\nclock 08:00:00\nfile QUIBSPED.DAT 2032323830200d0a\n"
      "at 12\nkey G\nat 14\nkey 1\nat 16\nkey Space\n";
  for (std::size_t i = 0; i < kToggles; ++i) {
    char line[40];
    // Keys at 19.5, 21.0, 22.5 s and so on. A step of 1.5 s leaves room for the message that T
    // shows for a second before the sound changes; with shorter steps toggles could be lost and
    // the count would be wrong.
    std::snprintf(line, sizeof line, "at %.1f\nkey T\n", 19.5 + 1.5 * static_cast<double>(i));
    text += line;
  }
  const Verification v = verifyRecording(text);
  // The Verification itself keeps every change; the bound applies to the JSON and the text made
  // from it.
  ASSERT_EQ(v.settingsChanges.size(), kToggles) << v.reason;
  // The sound starts on, so the first toggle, i = 0, turns it off and the odd ones turn it on
  // again.
  for (std::size_t i = 0; i < kToggles; ++i) EXPECT_EQ(v.settingsChanges[i].after.sound, i % 2 == 1);
  const std::string json = verificationJson(v);
  EXPECT_NE(json.find(R"("settingsChangeCount":)" + std::to_string(kToggles) + "}"), std::string::npos);
  std::size_t listed = 0;
  // Searching on from one past the last match counts the entries one by one and ends at npos.
  for (std::size_t at = json.find("\"changed\":"); at != std::string::npos; at = json.find("\"changed\":", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, kListedSettingsChanges);
  const std::string shown = verificationText(v);
  std::size_t lines = 0;
  // The "at" in the pattern leaves out the closing "20 times more" line, which starts with the
  // same label.
  for (std::size_t at = shown.find("\nsetting changed:  at "); at != std::string::npos;
       at = shown.find("\nsetting changed:  at ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, kListedSettingsChanges);
  EXPECT_NE(shown.find("\nsetting changed:  20 times more\n"), std::string::npos) << shown;
}

TEST(LeagueRecordings, HoldOnlyTheHeaderClockAtAndKey) {
  // No value means that the recording is acceptable. A comment after a command is allowed.
  EXPECT_EQ(leagueRecordingProblem("# quibroll 1.0.0\nclock 08:00:00\nat 12  # the title\nkey G\n"), std::nullopt);
  // Known commands that a league recording may not hold are refused by name, while an unknown one
  // is reported with its line number. Some of them, such as file, are accepted by the ordinary
  // verifier.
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
      {"# quibroll 1.0.0\npractice 6,F\nat 1\nkey E\n", "a practice recording"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> problem = leagueRecordingProblem(c.text);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
  }
}

TEST(PracticeRecordings, AreReportedAsPracticeAndNotReplayed) {
  // The start key is written in lower case here and reported as "E", so case does not matter in
  // the recording.
  const Verification v = verifyRecording("# quibroll 1.0.0\npractice 12,e\nat 1.5\nkey E\n");
  EXPECT_EQ(v.result, Verification::Result::Practice);
  EXPECT_EQ(v.reason, "a practice of maze 12, start key E, not a course");
  EXPECT_EQ(v.frames, 0) << "a practice is played on a PC of its own, not as a course from program start";
  // The same exit status as an incomplete replay: a practice is not an error in the recording, but
  // it is no finished course either.
  EXPECT_EQ(verificationExitStatus(v), 1);
  EXPECT_NE(verificationJson(v).find(R"("result":"practice")"), std::string::npos) << verificationJson(v);
  EXPECT_NE(verificationText(v).find(": practice (a practice of maze 12, start key E, not a course)\n"),
            std::string::npos)
      << verificationText(v);
}

TEST(PracticeRecordings, TheirLineIsCheckedLikeAnyOther) {
  // The first three cases show what a practice hole may be: a maze number below 13 and, after a
  // comma, a single key from those the game accepts. The last three concern the form and the place
  // of the line, and one message serves both a repeated line and a late one.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"practice 13,F\n", "bad practice hole"},
      {"practice 6,X\n", "bad practice hole"},
      {"practice 6,FF\n", "bad practice hole"},
      {"practice\n", "practice takes a maze"},
      {"practice 6\npractice 7\n", "practice must come once"},
      {"at 1\nkey E\npractice 6\n", "practice must come once, before every command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedScript parsed = parseScript(c.text);
    // Parsing gives either an error or a script, and the message can be read only when the error
    // is there.
    ASSERT_TRUE(parsed.error);
    EXPECT_NE(parsed.error->message.find(c.says), std::string::npos) << parsed.error->message;
  }
  // Clock and file lines may stand before the practice line; at and key may not, as the last case
  // above shows.
  const ParsedScript plain = parseScript("clock 08:00:00\nfile QUIBSPED.DAT empty\npractice 6\nat 2\nkey S\n");
  ASSERT_TRUE(plain.script);
  ASSERT_TRUE(plain.script->practice);
  EXPECT_EQ(plain.script->practice->maze, 6);
  // The start key is optional. When it is left out it stays without a value, and the line written
  // back has no comma.
  EXPECT_FALSE(plain.script->practice->startKey);
  EXPECT_EQ(practiceLine(*plain.script->practice), "practice 6\n");
}

}  // namespace
}  // namespace quib
