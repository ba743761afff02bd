// The scrolling instructions, their paging limits, the sprite legend and the text itself.
#include "menus/instructions_viewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu_test_support.h"
#include "menus/instructions_text.h"

namespace quib::menus_test {
namespace {

// These keys carry no character and arrive with code 0, so the scan code alone tells them apart.
constexpr std::uint8_t kScanUp = 72, kScanPageUp = 73, kScanDown = 80, kScanPageDown = 81;

struct Key {
  std::uint8_t code, scan;
};
constexpr Key kDown{0, kScanDown}, kUp{0, kScanUp}, kPageDown{0, kScanPageDown}, kPageUp{0, kScanPageUp};
constexpr Key kG{'G', 34}, kSmallG{'g', 34}, kS{'S', 31}, kSmallS{'s', 31};

// Words 2 to 9 hold the eight rows of eight two-bit pixels. Adding 0x1111 * r gives each row its
// own value, 0x2637 for the ball's first, so a shifted or repeated row shows up in showsSprite.
Sprite image(std::int16_t row) {
  Sprite s;
  s.words[0] = 16;
  s.words[1] = 8;
  for (int r = 2; r < 10; ++r) s.words[static_cast<unsigned>(r)] = static_cast<std::int16_t>(row + 0x1111 * r);
  return s;
}

struct InstructionsViewer : DialogTest {
  // A millisecond apart: the keyboard buffer would drop keys beyond its 15.
  void press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) pressLater(key.code, key.scan, kMillisecond);
  }
  // The viewer with the keys queued so far, left waiting for more.
  void viewUntilKeysRunOut() { EXPECT_THROW(instructionsViewer(game, ball, pusher, hole), TestPlatform::RunOut); }

  ::testing::AssertionResult showsPageFrom(int first) {
    // Lines count from 1 and fill screen rows 2 to 22. The largest valid first is 73, whose page
    // ends at index 72 + 20 = 92, the last of the 93 lines.
    for (int k = 0; k < 21; ++k) {
      auto shown = showsText(pc(), kInstructions[static_cast<std::size_t>(first - 1 + k)], k + 2, 2, 3, 0);
      if (!shown) return shown << " (line " << first + k << ")";
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult showsLegend() {
    // Sprites are placed in pixels and words in character cells: y = 16 is the top of text row 3,
    // where the words stand.
    if (!showsSprite(pc(), ball, 14, 16)) return ::testing::AssertionFailure() << "no ball";
    if (!showsSprite(pc(), pusher, 95, 16)) return ::testing::AssertionFailure() << "no pusher";
    if (!showsSprite(pc(), hole, 190, 16)) return ::testing::AssertionFailure() << "no hole";
    // The first element fixes the list's type as a pair of const char* and int, which lets the
    // others be bare braces.
    for (const auto& [word, column] : {std::pair{"=BALL", 5}, {"=PUSHER", 15}, {"=HOLE", 27}}) {
      auto shown = showsText(pc(), word, 3, column, 1, 0);
      if (!shown) return shown;
    }
    return ::testing::AssertionSuccess();
  }

  // Three different patterns, so that sprites drawn in each other's places fail.
  Sprite ball = image(0x0415), pusher = image(0x2A2A), hole = image(0x3F30);
};

TEST_F(InstructionsViewer, OpensOnTheFirstPageWithTheUsageLine) {
  viewUntilKeysRunOut();
  EXPECT_TRUE(showsPageFrom(1));
  EXPECT_TRUE(showsText(pc(), "      -- WELCOME TO QUIBROLL --       ", 3, 2, 3, 0));
  const std::string usage = std::string("USE: <") + char{24} + char{25} + "> or <Pgup><Pgdwn>  <G>o Game";
  // 37 characters from column 2 end at column 38. With the blanks checked at columns 1, 39 and 40,
  // the whole row is accounted for.
  EXPECT_EQ(usage.size(), 37u);
  EXPECT_TRUE(showsText(pc(), usage, 25, 2, 1, 0));
  EXPECT_TRUE(showsText(pc(), std::string(40, ' '), 24, 1, 0, 0));
  EXPECT_TRUE(showsText(pc(), " ", 25, 1, 0, 0));
  EXPECT_TRUE(showsText(pc(), "  ", 25, 39, 0, 0));
}

TEST_F(InstructionsViewer, ArrowsStopAtTheFirstAndLastLine) {
  const struct {
    int downs, ups, first;
  } cases[] = {{0, 1, 1}, {1, 0, 2}, {5, 2, 4}, {72, 0, 73}, {73, 0, 73}, {100, 0, 73}, {100, 1, 72}, {3, 10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.downs << " down, " << c.ups << " up");
    press(kDown, c.downs);
    press(kUp, c.ups);
    viewUntilKeysRunOut();
    EXPECT_TRUE(showsPageFrom(c.first));
  }
}

TEST_F(InstructionsViewer, PagesStopAtTheFirstAndLastPage) {
  // A page moves 21 lines and is held within 1 and 73. Nine downs from 43 give 52, and 52 + 21
  // lands exactly on 73; ten give 53, where 74 is cut to 73 and a page up gives 32.
  const struct {
    std::vector<Key> keys;
    int first;
  } cases[] = {
      {{kPageDown}, 22},
      {{kPageDown, kPageDown}, 43},
      {{kPageDown, kPageDown, kPageDown}, 64},
      {{kPageDown, kPageDown, kPageDown, kPageDown}, 73},  // 64 + 21 would pass 73
      {{kPageDown, kPageDown, kPageDown, kPageDown, kPageDown}, 73},
      {{kPageUp}, 1},
      {{kPageDown, kPageUp}, 1},                   // from 22
      {{kPageDown, kPageDown, kPageUp}, 22},       // from 43
      {{kPageDown, kUp, kPageUp}, 1},              // from 21
      {{kPageDown, kPageDown, kUp, kPageUp}, 21},  // from 42
      {{kPageDown, kPageDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPageDown},
       73},  // from 52
      {{kPageDown, kPageDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPageDown},
       73},  // 53
      {{kPageDown, kPageDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPageUp}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    for (const Key k : c.keys) press(k);
    viewUntilKeysRunOut();
    EXPECT_TRUE(showsPageFrom(c.first));
  }
}

TEST_F(InstructionsViewer, TheLegendStaysUntilTheTextMoves) {
  press(kS);
  viewUntilKeysRunOut();
  EXPECT_TRUE(showsLegend());
  for (const int row : {2, 4, 5}) EXPECT_TRUE(showsText(pc(), std::string(38, ' '), row, 2, 0, 0));
  EXPECT_TRUE(showsText(pc(), kInstructions[4], 6, 2, 3, 0));

  press(kDown);
  viewUntilKeysRunOut();
  EXPECT_TRUE(showsPageFrom(2));
}

// At their limits the arrows do nothing, so the legend stays; the page keys
// draw the page again even there.
TEST_F(InstructionsViewer, OnlyThePageKeysRedrawAtTheLimits) {
  // Four page downs reach 73, the lower limit, before the S is pressed.
  const struct {
    std::vector<Key> keys;
    bool legendStays;
  } cases[] = {
      {{kS, kUp}, true},
      {{kS, kPageUp}, false},
      {{kPageDown, kPageDown, kPageDown, kPageDown, kS, kDown}, true},
      {{kPageDown, kPageDown, kPageDown, kPageDown, kS, kPageDown}, false},
  };
  for (const auto& c : cases) {
    for (const Key k : c.keys) press(k);
    viewUntilKeysRunOut();
    EXPECT_EQ(static_cast<bool>(showsLegend()), c.legendStays);
  }
}

// The character and the scan code must both match.
TEST_F(InstructionsViewer, KeysAreKnownByCharacterAndScanCode) {
  // The closing keys make the viewer return, so it is called directly here: a RunOut would fail
  // the test.
  for (const Key close : {kG, kSmallG}) {
    press(close);
    instructionsViewer(game, ball, pusher, hole);
    EXPECT_TRUE(keyboard().queued.empty());
  }
  for (const Key legend : {kS, kSmallS}) {
    press(legend);
    viewUntilKeysRunOut();
    EXPECT_TRUE(showsLegend());
  }
  // Either half of a known key paired with a wrong other half, then Enter and Escape, then the
  // keypad digits that share their scan codes with the arrows.
  const Key others[] = {{'G', 0}, {'G', 35}, {0, 34}, {'S', 0}, {13, 28}, {27, 1}, {'2', kScanDown}, {'8', kScanUp}};
  for (const Key other : others) {
    // Without the int conversion the codes would be streamed as raw characters.
    SCOPED_TRACE(::testing::Message() << int{other.code} << "/" << int{other.scan});
    press(other);
    viewUntilKeysRunOut();
    EXPECT_TRUE(showsPageFrom(1));
    EXPECT_FALSE(showsLegend());
  }
}

// The viewer leaves its page on the screen for its caller to restore, and
// opens at the first line again next time.
TEST_F(InstructionsViewer, ClosesWithoutRestoringAndReopensAtTheTop) {
  press(kPageDown, 2);
  press(kG);
  instructionsViewer(game, ball, pusher, hole);
  // Two page downs lead from 1 to 43, and that page must be checked before the next run draws over
  // it.
  EXPECT_TRUE(showsPageFrom(43));
  viewUntilKeysRunOut();
  EXPECT_TRUE(showsPageFrom(1));
}

TEST(InstructionsViewerSnow, DrawsWithTheGamesSnowFlag) {
  // Flag 0 means suppression is on and drawing takes time; with -1 the clock must still stand at 0
  // after the viewer closes.
  for (const std::int16_t snow : {0, -1}) {
    TestMachine machine;
    Game game(machine.pc);
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = snow;
    machine.platform.press(kG.code, kG.scan);
    const Sprite blank;
    instructionsViewer(game, blank, blank, blank);
    EXPECT_EQ(machine.pc.now() > 0, snow == 0);
  }
}

TEST(InstructionsText, NinetyThreeLinesOfThirtyEightPrintableCharacters) {
  // An assertion that stops the test, because the fixed indexes below would otherwise read past a
  // shorter text.
  ASSERT_EQ(kInstructions.size(), 93u);
  for (std::size_t i = 0; i < kInstructions.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(kInstructions[i].size(), 38u);
    for (const char c : kInstructions[i]) {
      EXPECT_GE(c, 32);
      EXPECT_LE(c, 126);
    }
  }
  const std::string blank(38, ' ');
  for (const int n : {1, 3, 9, 19, 20, 22, 27, 28, 41, 43, 47, 48, 50, 63, 65, 68, 78, 83, 85, 89, 91, 92, 93}) {
    EXPECT_EQ(kInstructions[static_cast<std::size_t>(n - 1)], blank) << n;
  }
  EXPECT_EQ(kInstructions[1], "      -- WELCOME TO QUIBROLL --       ");
  EXPECT_EQ(kInstructions[39], "            <O> = CHANGE SPEED \\ MODE ");
  EXPECT_EQ(kInstructions[59], " TIME... PRESS THE <S> KEY NOW TO SEE ");
  EXPECT_EQ(kInstructions[66], "        July 89   Version 1.5         ");
  EXPECT_EQ(kInstructions[83], "          *** HAVE FUN ***            ");
}

}  // namespace
}  // namespace quib::menus_test
