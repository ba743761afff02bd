// The practice's keys: which it keeps from the game, and what each asks for.
#include "practice/practice_keys.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/key_names.h"

namespace quib {
namespace {

using Kind = PracticeKeys::Request::Kind;

// With release set, only the key itself is used and repeat is ignored.
struct Press {
  const char* key;  // a key name of the script language
  bool repeat = false;
  bool release = false;
};

// The presses run in order on one fresh PracticeKeys; asked, rewinding and paused are compared
// only after the last of them.
struct KeysCase {
  const char* name;
  std::vector<Press> presses;
  std::vector<bool> kept;  // for each press that is not a release: kept from the game
  std::vector<PracticeKeys::Request> asked;
  bool rewinding;
  bool paused;
};

// A held key can be kept without asking again: in "slots" the repeated F8 makes five kept presses
// but four requests. While paused the repeat does count, so Backspace and its repeat ask for two
// StepBacks, and Tab, which otherwise passes to the game, asks for StepOn.
std::vector<KeysCase> cases() {
  return {
      {"theGamesKeysPass",
       {{"E"}, {"F"}, {"P"}, {"Space"}, {"Tab"}, {"Esc"}},
       {false, false, false, false, false, false},
       {},
       false,
       false},
      {"backspaceHeldRewinds", {{"Backspace"}, {"Backspace", true}}, {true, true}, {}, true, false},
      {"andLetGoStops", {{"Backspace"}, {"Backspace", false, true}}, {true}, {}, false, false},
      {"slots",
       {{"F1"}, {"F4"}, {"F5"}, {"F8"}, {"F8", true}},
       {true, true, true, true, true},
       {{Kind::Save, 0}, {Kind::Save, 3}, {Kind::Load, 0}, {Kind::Load, 3}},
       false,
       false},
      {"restart", {{"F9"}}, {true}, {{Kind::Restart, 0}}, false, false},
      {"anotherHole",
       {{"Home"}, {"Home", true}, {"End"}},
       {true, true, true},
       {{Kind::NextMaze, 0}, {Kind::NextKey, 0}},
       false,
       false},
      {"pausedStepsBothWays",
       {{"F10"}, {"Backspace"}, {"Backspace", true}, {"Tab"}},
       {true, true, true, true},
       {{Kind::Pause, 0}, {Kind::StepBack, 0}, {Kind::StepBack, 0}, {Kind::StepOn, 0}},
       false,
       true},
      {"pauseEndsARewind",
       {{"Backspace"}, {"F10"}, {"F10"}},
       {true, true, true},
       {{Kind::Pause, 0}, {Kind::Pause, 0}},
       false,
       false},
  };
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails.
void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

class PracticeKeyTable : public ::testing::TestWithParam<KeysCase> {};

TEST_P(PracticeKeyTable, KeepTheirKeysAndAsk) {
  const KeysCase& c = GetParam();
  PracticeKeys keys;
  std::vector<bool> kept;
  for (const Press& p : c.presses) {
    const std::optional<KeyPress> key = keyFromName(p.key);
    ASSERT_TRUE(key) << p.key;
    if (p.release) {
      // A release adds nothing to kept, so "andLetGoStops" has two presses but one expected entry.
      keys.release(*key);
    } else {
      kept.push_back(keys.press(*key, p.repeat));
    }
  }
  EXPECT_EQ(kept, c.kept);
  std::vector<PracticeKeys::Request> asked;
  // Requests are taken only now, so those of the whole row must have queued up in the order asked.
  for (PracticeKeys::Request r; keys.take(r);) asked.push_back(r);
  // Stops the test on a different count, as the loop below indexes both vectors by the same i.
  ASSERT_EQ(asked.size(), c.asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i].kind, c.asked[i].kind) << i;
    EXPECT_EQ(asked[i].slot, c.asked[i].slot) << i;
  }
  EXPECT_EQ(keys.rewinding(), c.rewinding);
  EXPECT_EQ(keys.paused(), c.paused);
}

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, PracticeKeyTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quib
