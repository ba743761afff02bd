#include "flow/maze_order.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "flow/clock_draw.h"
#include "host/pc.h"
#include "state/game.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;

using Mazes = std::array<std::int16_t, 12>;

Mazes slots(const GameState& state) {
  Mazes mazes{};
  std::copy(state.mazeOrder.begin() + 1, state.mazeOrder.begin() + 13, mazes.begin());
  return mazes;
}

TEST(MazeOrder, IsAlwaysEachMazeOnceWithTheLastSlotEmpty) {
  const Mazes all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Every clock second, and within it many states of the generator (the
  // draws before change the bits that a reseed keeps).
  for (int second = 0; second < 60; ++second) {
    TestMachine m(8 * 3600 * kSecond + second * kSecond + 123 * kMillisecond);
    Game game(m.pc);
    for (int before = 0; before < 64; ++before) {
      game.state.mazeOrder.fill(-7);
      game.state.mazeOrder[13] = 0;
      for (int i = 0; i < before % 5; ++i) m.pc.RANDOM();
      drawMazeOrder(game);
      Mazes sorted = slots(game.state);
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, all) << "second " << second << ", order " << before;
      ASSERT_EQ(game.state.mazeOrder[13], 0);
    }
  }
}

// The order the first state of the generator gives at second 9: every draw,
// a discarded one too, follows a reseed with 9. Second 37 reseeds with a word
// whose draws lie close to those of 9 and gives the same order; second 38
// another.
TEST(MazeOrder, ReseedsFromTheClockSecondsBeforeEveryDraw) {
  const Mazes atNine{1, 12, 9, 2, 10, 3, 11, 8, 5, 7, 6, 4};
  for (const int second : {9, 37}) {
    TestMachine m(12 * 3600 * kSecond + second * kSecond);
    Game game(m.pc);
    drawMazeOrder(game);
    EXPECT_EQ(slots(game.state), atNine) << "second " << second;
  }

  TestMachine other(12 * 3600 * kSecond + 38 * kSecond);
  Game otherGame(other.pc);
  drawMazeOrder(otherGame);
  EXPECT_EQ(slots(otherGame.state), (Mazes{10, 9, 7, 11, 1, 8, 6, 2, 5, 4, 3, 12}))
      << "the order should follow the clock's seconds";
}

TEST(ClockDraw, GivesOneToNSeededByTheClockSeconds) {
  // Clocks that differ only in their hundredths draw alike; another second
  // draws otherwise.
  TestMachine a(10 * 3600 * kSecond + 5 * kSecond);
  TestMachine b(10 * 3600 * kSecond + 5 * kSecond + 400 * kMillisecond);
  TestMachine c(10 * 3600 * kSecond + 6 * kSecond);
  const std::int16_t drawn = clockDraw(a.pc, 1000);
  EXPECT_EQ(clockDraw(b.pc, 1000), drawn);
  EXPECT_NE(clockDraw(c.pc, 1000), drawn);
  for (int i = 0; i < 500; ++i) {
    const std::int16_t k = clockDraw(a.pc, 4);
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 4);
  }
}

}  // namespace
}  // namespace quib
