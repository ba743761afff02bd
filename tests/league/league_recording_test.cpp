/*
 * Exercises the league's checking code directly, with no server or database. A submitted text goes
 * through checkLeagueRecording, which gives either a recording with its canonical text and digest
 * or a problem to show the player. A verifier's ending and answer go through judge, which gives a
 * verdict, verified or rejected, or a fault when nothing can be said about the run. The later
 * tests cover the strict readers of totals and JSON, the grouping, hashing and limiting of client
 * addresses, and the step that turns a window's recording into a league one. Problems and faults
 * are compared word for word, so a changed message must be changed here too.
 */
#include "league/league_recording.h"

#include <gtest/gtest.h>

#include "league/json.h"
#include "league/league_client.h"
#include "league/verdict.h"
#include "league_support.h"

namespace quib::league {
namespace {

// Two keys on a fixed clock, spelled shorter than the canonical form: the times have no decimals
// here and gain nine of them there. The spelling test takes its canonical text and digest as the
// yardstick for the other spellings.
constexpr std::string_view kGood = "# quibroll 1.0.0\nclock 08:00:02.00\nat 15\nkey G\nat 20\nkey 1\n";

TEST(LeagueRecording, EachRefusedRecordingSaysWhy) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::string header = "# quibroll 1.0.0\n";
  const std::vector<Case> cases{
      {"clock 08:00:00\nat 1\nkey G\n", "line 1: the recording does not begin with \"# quibroll VERSION\""},
      {"# made by hand\n" + std::string(kGood), "line 1: the recording does not begin with \"# quibroll VERSION\""},
      {"# quibroll 1.0.0 (patched)\nclock 08:00:00\n", "line 1: \"1.0.0 (patched)\" is not a version"},
      {"# quibroll \nclock 08:00:00\n", "line 1: \"\" is not a version"},
      {header + "clock 08:00:00\nwait 5s\nkey G\n",
       "line 3: \"wait\" is not allowed in a league recording (only clock, at and key)"},
      {header + "clock 08:00:00\nat 5\nshot ../x.png\n",
       "line 4: \"shot\" is not allowed in a league recording (only clock, at and key)"},
      {header + "clock 08:00:00\nat 5\ndump /tmp/x\n",
       "line 4: \"dump\" is not allowed in a league recording (only clock, at and key)"},
      {header + "file QUIBSPED.DAT 2032\nclock 08:00:00\n",
       "line 2: \"file\" is not allowed in a league recording (only clock, at and key)"},
      {header + "clock 08:00:00\nquit\n",
       "line 3: \"quit\" is not allowed in a league recording (only clock, at and key)"},
      {header + "at 5\nkey G\n", "the recording has no clock line"},
      {header + "clock 08:00:00\nat 5\nkey G\nat 4.999999999\nkey 1\n",
       "line 5: at 4.999999999 is earlier than the script time, 5.000000000 s"},
      {header + "clock 08:00:00\nat 5.0000000001\nkey G\n", "line 3: time \"5.0000000001\" is finer than a nanosecond"},
      {header + "clock 08:00:00\nat 5\nkey Sneeze\n", "line 4: unknown key \"Sneeze\""},
      {header + "clock 25:00:00\n", "line 2: bad time of day \"25:00:00\": write it as HH:MM:SS or HH:MM:SS.hh"},
      {header + "clock 08:00:00\nat 1\nkey G" + std::string(1, '\0') + "\n", "the recording is not text"},
      {header + "clock 08:00:00\n" + std::string(kLargestRecording, '#'), "the recording is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const CheckedRecording checked = checkLeagueRecording(c.text);
    // Cut to 80 characters because one case is over a megabyte long and would flood the failure
    // message.
    EXPECT_FALSE(checked.recording) << c.text.substr(0, 80);
    EXPECT_EQ(checked.problem, c.reason) << c.text.substr(0, 80);
  }
}

TEST(LeagueRecording, SpellingsOfOneRunHaveOneCanonicalFormAndOneDigest) {
  const CheckedRecording plain = checkLeagueRecording(kGood);
  ASSERT_TRUE(plain.recording) << plain.problem;
  EXPECT_EQ(plain.recording->version, "1.0.0");
  // The clock counts from midnight in units of kSecond: 08:00:02.00 is 8 * 3600 + 2 = 28802
  // seconds.
  EXPECT_EQ(plain.recording->clock, (8 * 3600 + 2) * kSecond);
  EXPECT_EQ(plain.recording->keys, 2);
  EXPECT_EQ(plain.recording->canonical,
            "# quibroll 1.0.0\nclock 08:00:02.00\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\n");
  // The digest is taken over the canonical text and not over the text as sent, which is what lets
  // different spellings of a run share one digest.
  EXPECT_EQ(plain.recording->sha256, sha256Hex(plain.recording->canonical));

  // Differs from kGood in spelling alone: CRLF line ends, a blank line, comments, indentation, a
  // clock without hundredths, and 020.000 for 20. The header must still come first, as a comment
  // is accepted after it but refused before it.
  const CheckedRecording spelled = checkLeagueRecording(
      "# quibroll 1.0.0\r\n\n# a comment\n  clock 08:00:02   # the ticket's\r\nat 15.0\nkey G\nat 020.000\n\tkey 1 \n");
  ASSERT_TRUE(spelled.recording) << spelled.problem;
  EXPECT_EQ(spelled.recording->canonical, plain.recording->canonical);
  EXPECT_EQ(spelled.recording->sha256, plain.recording->sha256);

  // A key moved by a nanosecond is another run.
  const CheckedRecording moved =
      checkLeagueRecording("# quibroll 1.0.0\nclock 08:00:02.00\nat 15.000000001\nkey G\nat 20\nkey 1\n");
  ASSERT_TRUE(moved.recording);
  EXPECT_NE(moved.recording->sha256, plain.recording->sha256);
  // A key that came at a later host call of its moment keeps that call.
  const CheckedRecording called =
      checkLeagueRecording("# quibroll 1.0.0\nclock 08:00:02.00\nat 15 3\nkey G\nat 20\nkey 1\n");
  ASSERT_TRUE(called.recording) << called.problem;
  // The second number of an at line is part of the run, so it stays in the canonical text and
  // changes the digest, although time and key are those of kGood.
  EXPECT_EQ(called.recording->canonical,
            "# quibroll 1.0.0\nclock 08:00:02.00\nat 15.000000000 3\nkey G\nat 20.000000000\nkey 1\n");
  EXPECT_NE(called.recording->sha256, plain.recording->sha256);
  // The canonical form reads back as itself.
  EXPECT_EQ(checkLeagueRecording(plain.recording->canonical).recording->canonical, plain.recording->canonical);
  // The window's marks of the emulated time, wherever a second went by
  // without a line (at the very time of a key too, and after the last), are
  // no part of the run.
  const CheckedRecording marked = checkLeagueRecording(
      "# quibroll 1.0.0\nclock 08:00:02.00\nat 1.000000000\nat 14.5\nat 15\nkey G\nat 16.000000001\nat 20\nkey 1\n"
      "at 21.000000000\nat 22.1\n");
  ASSERT_TRUE(marked.recording) << marked.problem;
  // An at line with no key before the next at, or before the end, leaves no trace: 1, 14.5,
  // 16.000000001, 21 and 22.1 vanish, while 15 and 20 stay because a key follows them.
  EXPECT_EQ(marked.recording->canonical, plain.recording->canonical);
  EXPECT_EQ(marked.recording->sha256, plain.recording->sha256);
  EXPECT_EQ(marked.recording->keys, 2);
}

TEST(VerifierAnswer, AFinishedCourseIsVerifiedAndEverythingElseIsToldApart) {
  // The answer that the cases below are cut from. Its list holds one hole for a course of 6, and
  // the run still counts as verified, with the total read from "total".
  const std::string finished =
      R"({"version":"1.0.0","result":"finished","reason":"","clock":"08:00:02.00","course":6,)"
      R"("holes":[{"hole":1,"maze":7,"time":"0:08:00","forfeit":false}],"total":"0:48:00","forfeits":0,)"
      R"("qualified":true,"initials":"ABC","emulatedSeconds":3650.25,"frames":123,"recordingDigest":"aa",)"
      R"("finalDigest":"bb","speedChanged":true,"refused":[]})";
  Job job;
  job.version = "1.0.0";
  job.ticketMs = 0;
  // 3646 s passed between ticket and submission while the game emulated 3650.25 s, so the run is
  // 4.25 s short and live only thanks to the slack.
  job.submittedMs = 3646'000;
  // The number after the ending is the exit status, or the signal for Killed. Then come the
  // verifier's answer and its error output, which the fault messages quote.
  const VerifierRun ok{VerifierRun::Ending::Exited, 0, finished + "\n", ""};
  const Judgement j = judge(job, ok);
  ASSERT_TRUE(j.verdict) << j.fault;
  EXPECT_TRUE(j.verdict->verified);
  EXPECT_EQ(j.verdict->course, 6);
  EXPECT_EQ(j.verdict->totalSeconds, 48 * 60);
  EXPECT_TRUE(j.verdict->speedChanged);
  EXPECT_TRUE(j.verdict->live) << "3646 s between ticket and submission cover 3650 s within the slack";
  EXPECT_EQ(j.verdict->emulatedMs, 3650'250);
  EXPECT_EQ(j.verdict->finalDigest, "bb");
  EXPECT_EQ(j.verdict->initials, "ABC");
  job.submittedMs = 60'000;
  EXPECT_FALSE(judge(job, ok).verdict->live) << "a minute cannot hold an hour's course";

  // Replaces the first match. If finished no longer holds the searched text, find gives npos and
  // replace throws, so a case cannot quietly run on an unchanged answer.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = finished;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    VerifierRun run;
    std::string reason;  // of a rejection
    std::string fault;   // of an infrastructure failure
  };
  // Each case fills either reason or fault. The exit status has to fit the result: 0 goes with
  // finished, 1 with incomplete or practice, 2 with invalid. A finished answer with status 1 is
  // therefore a fault and not a rejection. A finished answer with status 0 can still be rejected,
  // for refused commands or for a course of 0 holes.
  const std::vector<Case> cases{
      {{VerifierRun::Ending::Exited, 1,
        replaced(R"("result":"finished","reason":"")",
                 R"("result":"incomplete","reason":"the recording ends before its course does")"),
        ""},
       "the recording ends before its course does",
       ""},
      {{VerifierRun::Ending::Exited, 2,
        replaced(R"("result":"finished","reason":"")", R"("result":"invalid","reason":"line 3: bad")"), ""},
       "not a recording: line 3: bad",
       ""},
      {{VerifierRun::Ending::Exited, 1,
        replaced(R"("result":"finished","reason":"")",
                 R"("result":"practice","reason":"a practice of maze 6, start key F, not a course")"),
        ""},
       "a practice recording (a practice of maze 6, start key F, not a course): the league takes only courses",
       ""},
      {{VerifierRun::Ending::Exited, 0, replaced(R"("refused":[])", R"("refused":["line 4: shot x.png"])"), ""},
       "the recording asks for commands a league run cannot hold",
       ""},
      {{VerifierRun::Ending::Exited, 0, replaced(R"("course":6)", R"("course":0)"), ""},
       "the course is neither six nor twelve holes",
       ""},
      {{VerifierRun::Ending::Exited, 0, replaced(R"("version":"1.0.0")", R"("version":"0.9.0")"), ""},
       "",
       "the verifier of build 0.9.0 answered for a run of build 1.0.0"},
      {{VerifierRun::Ending::Exited, 0, "{\"result\":", ""}, "", "the verifier's answer could not be read"},
      {{VerifierRun::Ending::Exited, 1, finished, ""}, "", "the verifier's answer and its status disagree"},
      {{VerifierRun::Ending::Exited, 127, "", "no such file"}, "", "the verifier failed with status 127: no such file"},
      {{VerifierRun::Ending::Killed, 11, "", ""}, "", "the verifier was ended by signal 11 ()"},
      {{VerifierRun::Ending::TimedOut, 0, "", ""}, "", "the verifier ran past its time and was stopped"},
      {{VerifierRun::Ending::NotStarted, 0, "", "no pipes"}, "", "the verifier could not start: no pipes"},
  };
  for (const Case& c : cases) {
    const Judgement judged = judge(job, c.run);
    // An empty fault marks a rejection, where a verdict must exist but be unverified. Otherwise
    // there must be no verdict at all, so that a broken verifier is not held against the player.
    if (c.fault.empty()) {
      ASSERT_TRUE(judged.verdict) << c.run.answer;
      EXPECT_FALSE(judged.verdict->verified);
      EXPECT_EQ(judged.verdict->reason, c.reason);
    } else {
      EXPECT_FALSE(judged.verdict) << c.run.answer;
      EXPECT_EQ(judged.fault, c.fault);
    }
  }
}

TEST(VerifierAnswer, CourseTotalsAndJsonAreReadStrictly) {
  EXPECT_EQ(courseSeconds("0:48:00"), 2880);
  // 1:36:01 is 3600 + 36 * 60 + 1 = 5761 seconds. Below, 60 minutes, a missing hour, a sign and
  // trailing characters are refused, not rounded or skipped.
  EXPECT_EQ(courseSeconds("1:36:01"), 5761);
  for (const char* bad : {"", "48:00", "0:60:00", "0:48:00x", "-1:00:00", "0:4:0x"}) {
    EXPECT_FALSE(courseSeconds(bad)) << bad;
  }
  const auto j = parseJson(R"( {"a":[1,2.5,{"b":"c\n\"d\u0041"}],"t":true,"n":null} )");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["a"].items().size(), 3u);
  EXPECT_EQ((*j)["a"].items()[1].number(), 2.5);
  EXPECT_EQ((*j)["a"].items()[2]["b"].text(), "c\n\"dA");
  EXPECT_TRUE((*j)["t"].flag());
  // Looking up a member that does not exist gives an empty value that can be looked into again, so
  // callers may chain lookups and read text without checking each step.
  EXPECT_EQ((*j)["missing"]["deeper"].text(), "");
  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"\x01\"", "[[[[[[[[[[[[1]]]]]]]]]]]]", "tru"}) {
    EXPECT_FALSE(parseJson(bad)) << bad;
  }
  EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(AddressRanges, ClientsAreLimitedByRangeAndKeptOnlyAsSaltedHashes) {
  EXPECT_EQ(addressRange("203.0.113.77"), "203.0.113.0/24");
  // An IPv4 address mapped into IPv6 falls into the same /24 as its plain form, so a client gains
  // no second allowance by connecting the other way.
  EXPECT_EQ(addressRange("::ffff:203.0.113.77"), "203.0.113.0/24");
  EXPECT_EQ(addressRange("2001:db8:1234:5678::1"), "2001:db8:1234::/48");
  AddressHasher hasher;
  const std::int64_t day = 24LL * 3600 * 1000;
  // Times are milliseconds: 5 * day + 10 and 5 * day + 20 lie in one day, and 6 * day is the first
  // millisecond of the next.
  const std::string a = hasher.hash("203.0.113.77", 5 * day + 10);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a, hasher.hash("203.0.113.1", 5 * day + 20)) << "one range, one hash, within a day";
  EXPECT_NE(a, hasher.hash("203.0.114.77", 5 * day + 20));
  EXPECT_NE(a, hasher.hash("203.0.113.77", 6 * day)) << "a new day draws a new salt";
  EXPECT_NE(a, sha256Hex("203.0.113.0/24")) << "the range is salted before it is hashed";

  // Two tokens a second with a burst of three. take gives 0 when a token was had, otherwise the
  // whole seconds to wait, so half a second is rounded up to 1. The time is passed in, which
  // spares the test from sleeping.
  RateLimiter limiter(2, 3);
  const auto t = std::chrono::steady_clock::now();
  EXPECT_EQ(limiter.take("r", t), 0);
  EXPECT_EQ(limiter.take("r", t), 0);
  EXPECT_EQ(limiter.take("r", t), 0);
  EXPECT_EQ(limiter.take("r", t), 1) << "the burst is spent; a token comes in half a second";
  EXPECT_EQ(limiter.take("other", t), 0);
  // Half a second at two tokens a second brings back exactly one token, so the second take at this
  // moment is refused.
  EXPECT_EQ(limiter.take("r", t + std::chrono::milliseconds(500)), 0);
  EXPECT_GT(limiter.take("r", t + std::chrono::milliseconds(500)), 0);
}

}  // namespace
}  // namespace quib::league

namespace quib::league {
namespace {

TEST(LeagueRecording, AWindowRecordingFromTheStandardFilesIsALeagueRecording) {
  const std::string keys = "at 15\nkey G\nat 20\nkey 1\n";
  // The file lines would be refused by checkLeagueRecording. They are accepted here because each
  // says absent, and they are left out of the league form.
  const std::string window =
      "# quibroll 1.0.0\nclock 08:00:02.00\nfile QUIBROLL.DAT absent\nfile QUIBSPED.DAT absent\n"
      "file QUIBFLKR.DAT absent\nfile TEMPQUIB.DAT absent\n" +
      keys;
  const CheckedRecording league = leagueFormOfWindowRecording(window);
  ASSERT_TRUE(league.recording) << league.problem;
  EXPECT_EQ(league.recording->canonical,
            checkLeagueRecording("# quibroll 1.0.0\nclock 08:00:02.00\n" + keys).recording->canonical);

  std::string slowed = window;
  // 19 is the length of "QUIBSPED.DAT absent". The changed line is the fourth, after the header,
  // the clock and QUIBROLL.DAT, as the expected problem says.
  slowed.replace(slowed.find("QUIBSPED.DAT absent"), 19, "QUIBSPED.DAT 2039393920");
  EXPECT_EQ(leagueFormOfWindowRecording(slowed).problem,
            "line 4: the course did not start from the standard files (file QUIBSPED.DAT)");
  // Only the file lines get special treatment: another command that the league does not allow
  // still refuses the recording.
  EXPECT_FALSE(leagueFormOfWindowRecording(window + "dump x\n").recording);
}

}  // namespace
}  // namespace quib::league
