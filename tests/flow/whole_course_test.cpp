#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/quibroll.h"
#include "support/game_files.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::playText;
using testing::readBytes;
using testing::TestMachine;

constexpr Nanos kMinute = 60 * kSecond;

// A whole run: title, instructions, a six-hole course in which the player
// never touches the pusher, a place in the best scores, no second game, the
// farewell. The start clock and the moment the course is chosen decide the
// maze order and the first start key; from this start, 08:00:02 and the
// choice 24 seconds late, the ball never finds the hole by itself, and every
// hole runs out of time.
TEST(WholeCourse, SixHolesThatAllRunOutOfTimeMakeFortyEightMinutes) {
  TestMachine m(8 * 3600 * kSecond + 2 * kSecond);
  std::vector<std::string> holeClocks;
  std::string courseResult;
  m.platform.onKeyWait = [&](const Pc& pc) {
    if (pc.mode() != ScreenMode::Play) return;
    if (playText(pc, 11, 10, 14, 3, 2) == " HOLE: " + std::to_string(holeClocks.size() + 1) + " IS CO") {
      holeClocks.push_back(playText(pc, 24, 3, 10, 3, 0));
    }
    if (playText(pc, 4, 6, 15, 3, 2) == " GAME COMPLETE ") courseResult = playText(pc, 10, 16, 7, 3, 2);
  };

  // Every key comes twenty minutes after the one before: the game is then
  // long waiting for it, and no key arrives while a hole is played.
  Nanos at = 0;
  const auto press = [&](std::uint8_t code, std::uint8_t scan = 0, Nanos late = 0) {
    at += 20 * kMinute + late;
    m.platform.press(code, scan, at);
  };
  press('G', 34);               // leaves the instructions
  press('1', 0, 24 * kSecond);  // six random mazes
  press(' ');                   // "Press Any Key to Begin", hole 1
  for (int hole = 2; hole <= 6; ++hole) {
    press(' ');  // "  < PRESS ANY KEY >   "
    press(' ');  // "Press Any Key to Begin"
  }
  for (char c : std::string("ABCN")) press(static_cast<std::uint8_t>(c));  // initials, no other game
  press(' ');                                                              // leaves the farewell

  try {
    runQuibRoll(m.pc);
  } catch (const testing::TestPlatform::RunOut&) {
    ADD_FAILURE() << "the game waited for one key more than a player of this course gives, after " << holeClocks.size()
                  << " holes";
  }

  EXPECT_TRUE(m.platform.queued.empty());
  EXPECT_EQ(holeClocks, std::vector<std::string>(5, "TIME:08:00"));
  EXPECT_EQ(courseResult, "0:48:00");
  EXPECT_GT(m.pc.now(), 6 * 60 * kMinute) << "the six hours of waiting at the prompts are not in the total";
  const std::string scores = readBytes(m.directory / "QUIBROLL.DAT");
  EXPECT_EQ(scores.substr(0, 17), "ABC,0:48:00, 6 \r\n");
  EXPECT_EQ(readBytes(m.directory / "QUIBSPED.DAT"), " 2280 \r\n");
  EXPECT_FALSE(std::filesystem::exists(m.directory / "TEMPQUIB.DAT"));
}

}  // namespace
}  // namespace quib
