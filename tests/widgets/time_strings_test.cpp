#include "widgets/time_strings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quib {
namespace {

using std::string_literals::operator""s;

struct ElapsedCase {
  std::string earlier, later, result;
};

TEST(Elapsed, DifferencesOfClockReadings) {
  const std::vector<ElapsedCase> cases = {
      {"10:00:00", "10:00:00", "00:00:00"},
      {"10:59:30", "11:00:10", "00:00:40"},  // a borrow from the minutes and one from the hours
      {"23:59:50", "00:00:10", "00:00:20"},  // past midnight
      {"12:00:01", "12:00:00", "23:59:59"},  // a later reading earlier in the day
      {"10:00:00", "10:08:00", "00:08:00"},  // the time limit: character 5 is "8"
      {"08:15:45", "09:02:05", "00:46:20"},
      {"00:00:00", "23:59:59", "23:59:59"},
      {"10:00:00.55", "10:00:03.10", "00:00:03"},  // only the first eight characters count
      {"7:00:00", "10:00:00", "ERROR   "},
      {"10:00:00", "10:00:0", "ERROR   "},
      {"", "", "ERROR   "},
  };
  for (const ElapsedCase& c : cases) {
    SCOPED_TRACE(c.earlier + " to " + c.later);
    std::string result = "left over from before";
    ELAPSED(c.earlier, c.later, result);
    EXPECT_EQ(result, c.result);
  }
}

TEST(Elapsed, TimeLimitShowsInTheFifthCharacter) {
  std::string result;
  ELAPSED("11:55:00", "12:03:00", result);
  EXPECT_EQ(result[4], '8');
  ELAPSED("11:55:00", "12:02:59", result);
  EXPECT_EQ(result[4], '7');
}

TEST(TimeDiff, WritesIntoTheResultItIsGiven) {
  // A result too short to hold a time keeps its length; five characters or
  // more take "ERROR" at the front.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abcdefghij", "00:01:00ij"},
      {"abcdefg", "ERRORfg"},
      {"abcde", "ERROR"},
      {"abcd", "abcd"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    std::string result = before;
    TIMEDIFF("09:59:30", "10:00:30", result);
    EXPECT_EQ(result, after);
  }
}

TEST(Strip, BlanksAndControlCharactersLeaveBothEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" ", " "},  // a single character is left alone, even a blank
      {"\t", "\t"},
      {"  ", ""},
      {" 1:23:45 ", "1:23:45"},
      {"\tAB", "AB"},
      {"AB\r\n", "AB"},
      {"\xFF"s + "AB", "\xFF"s + "AB"},  // codes above 127 are not blanks
      {"AB\xFF", "AB\xFF"},
      {std::string("\0 X\x1F", 4), "X"},
      {"A B", "A B"},
      {"", ""},
      {"X", "X"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    std::string text = before;
    STRIP(text);
    EXPECT_EQ(text, after);
  }
}

TEST(TrimEnds, FlagsPickTheEndsAndTheKeptPartMovesToTheFront) {
  struct Case {
    std::string text;
    std::int16_t flags;
    std::string after;
    std::int16_t kept;
  };
  const std::vector<Case> cases = {
      {"  AB  ", 3, "ABAB  ", 2},  // the rest of the storage is left as it was
      {"  AB  ", 1, "AB    ", 4},  // leading end only: "AB  " moves to the front
      {"  AB  ", 2, "  AB  ", 4},  // trailing end only: nothing moves
      {"  AB  ", 0, "  AB  ", 6},  // neither end: all of it is kept
      {"    ", 3, "    ", 0},     {"    ", 1, "    ", 0}, {"", 3, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " on [" + c.text + "]");
    std::string text = c.text;
    std::int16_t kept = -99;
    TRIMENDS(text, c.flags, kept);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(text, c.after);
  }
}

}  // namespace
}  // namespace quib
