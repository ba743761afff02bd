/*
 * Runs short recording texts through checkLeagueRecording and hands the canonical form it returns
 * to summarizeInput, comparing each field of the result with a table row. The JSON form is checked
 * on summaries built by hand, and a second table checks the writtenBySolver flag the same parser
 * sets. A text the parser refuses ends its test with the stated problem, since the recording is
 * dereferenced next.
 */
#include "league/input_summary.h"

#include <gtest/gtest.h>

#include "app/script.h"
#include "host/time.h"
#include "league/league_recording.h"

namespace quib::league {
namespace {

std::string atLine(Nanos t) {
  char text[48];
  // Nine padded digits keep the exact nanosecond: 1 ns past second 4 becomes "at 4.000000001",
  // where an unpadded 1 would read as a tenth of a second.
  std::snprintf(text, sizeof text, "at %lld.%09lld\n", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return text;
}

TEST(InputSummary, KeysTheShortestGapAndKeysPlacedOnTicksOrCalls) {
  const Nanos tick = tickBoundary(40);
  struct Case {
    std::string keys;
    InputSummary summary;
  };
  // Gaps of 20 ms and 80 ms give 20 ms, two keys at one moment give 0, and fewer than two keys
  // give no gap at all. A key counts as on a tick only at the exact nanosecond: tick - 1 does not.
  const std::vector<Case> cases{
      {"", {0, std::nullopt, 0, 0}},
      {"at 1.5\nkey E\nat 2\n", {1, std::nullopt, 0, 0}},
      {"at 1.5\nkey E\nat 1.52\nkey F\nat 1.6\nkey S\n", {3, 20 * kMillisecond, 0, 0}},
      {"at 4\nkey E\nkey F\n", {2, 0, 0, 0}},
      {atLine(tick) + "key E\n" + atLine(tick + kSecond + 1) + "key F\n", {2, kSecond + 1, 1, 0}},
      {atLine(tick - 1) + "key E\n", {1, std::nullopt, 0, 0}},
      {"at 3 2\nkey D\nat 3 5\nkey E\n", {2, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    const CheckedRecording checked = checkLeagueRecording("# quibroll 1.0.0\nclock 08:00:00.00\n" + c.keys);
    ASSERT_TRUE(checked.recording) << checked.problem;
    const InputSummary s = summarizeInput(checked.recording->canonical);
    EXPECT_EQ(s.keys, c.summary.keys) << c.keys;
    EXPECT_EQ(s.shortestGap, c.summary.shortestGap) << c.keys;
    EXPECT_EQ(s.atTickStarts, c.summary.atTickStarts) << c.keys;
    EXPECT_EQ(s.onNumberedCalls, c.summary.onNumberedCalls) << c.keys;
  }
  // 20 ms and 1500 ns is 20.0015 ms, written rounded to three decimals.
  EXPECT_EQ(inputSummaryJson(InputSummary{3, 20 * kMillisecond + 1500, 1, 0}),
            R"({"keys":3,"shortestGapMs":20.002,"keysAtTickStarts":1,"keysOnNumberedCalls":0})");
  // A missing gap is null, because 0 already means two keys at one moment.
  EXPECT_EQ(inputSummaryJson(InputSummary{}),
            R"({"keys":0,"shortestGapMs":null,"keysAtTickStarts":0,"keysOnNumberedCalls":0})");
}

TEST(InputSummary, ARecordingSaysItWasSolvedOnlyByTheSolversOwnLine) {
  const std::string mark(kSolverMark);
  struct Case {
    std::string text;
    bool solved;
  };
  // The mark counts on any line, with CRLF or no final newline, but only when it is the whole
  // line.
  const std::vector<Case> cases{
      {"# quibroll 1.0.0\n" + mark + "\nclock 08:00:00.00\n", true},
      {"# quibroll 1.0.0\nclock 08:00:00.00\nat 1\nkey E\n" + mark, true},
      {"# quibroll 1.0.0\r\n" + mark + "\r\nclock 08:00:00.00\r\n", true},
      {"# quibroll 1.0.0\nclock 08:00:00.00\n", false},
      {"# quibroll 1.0.0\n" + mark + ", then edited\nclock 08:00:00.00\n", false},
      {"# quibroll 1.0.0\n#written by quibroll --solve\nclock 08:00:00.00\n", false},
  };
  for (const Case& c : cases) {
    const CheckedRecording checked = checkLeagueRecording(c.text);
    ASSERT_TRUE(checked.recording) << checked.problem;
    EXPECT_EQ(checked.recording->writtenBySolver, c.solved) << c.text;
    // Searching from index 1 passes over a '#' that opens the text.
    EXPECT_EQ(checked.recording->canonical.find('#', 1), std::string::npos) << "the mark is no part of the run";
  }
}

}  // namespace
}  // namespace quib::league
