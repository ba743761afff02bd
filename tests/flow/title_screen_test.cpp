/*
 * Checks the banner's large letters and the timed title screen cell by cell. The expected banner
 * is worked out from the glyph bits and compared with the whole 25 by 80 screen. TitleRun queues
 * keys, runs the title to its end and keeps a copy of the text screen for the times at which the
 * machine waited, so a test can look back at a given tick. The tests follow the title's course:
 * the banner alone, the credit line being typed, the tone and the wipe.
 */
#include "flow/title_screen.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/banner.h"
#include "host/pc.h"
#include "state/game.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace quib {
namespace {

constexpr std::uint8_t kBlock = 219;
// Background 1 times 16 plus foreground 7, the attribute that SETCOLORS(7, 1) and a clear leave
// behind.
constexpr std::uint8_t kWhiteOnBlue = 23;

// Whether the banner of "QuibRoll" at row 5, column 5 covers this cell.
bool bannerCovers(int row, int column) {
  const std::string title = "QuibRoll";
  const int g = row - 5;
  // Letters are eight columns wide: column 14 is 9 past the start, so it belongs to letter 1, the
  // u, at bit column 1.
  const int i = (column - 5) / 8;
  const int k = (column - 5) % 8;
  // The test on the column is needed beside the one on i: at column 4, -1 / 8 is 0 in C++, which
  // would pass for the first letter with a bit column of -1.
  if (g < 0 || g > 7 || column < 5 || i >= static_cast<int>(title.size())) return false;
  return testing::glyphBit(static_cast<std::uint8_t>(title[static_cast<std::size_t>(i)]), g, k);
}

// The whole screen: the banner's cells, and blanks in the cleared colours elsewhere.
void expectBannerScreen(const TextScreen& screen) {
  int covered = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const TextScreen::Cell cell = screen.at(row, column);
      const bool block = bannerCovers(row, column);
      covered += block ? 1 : 0;
      EXPECT_EQ(cell.character, block ? kBlock : ' ') << row << "," << column;
      EXPECT_EQ(cell.attribute, kWhiteOnBlue) << row << "," << column;
    }
  }
  // More than 64 covered cells, over eight a letter on average, shows that the expected picture
  // was not itself blank.
  EXPECT_GT(covered, 8 * 8);
}

TEST(Banner, EachLetterIsABlockOfCellsForTheBitsOfItsGlyph) {
  testing::TestMachine machine;
  Pc& pc = machine.pc;
  pc.SETCOLORS(7, 1);
  pc.CLEARSCREEN();
  BANNER(pc, "QuibRoll", "", 5, 5, kWhiteOnBlue);
  expectBannerScreen(pc.textMemory());
  // The top of the Q, drawn by hand: .#####.. from column 5.
  EXPECT_EQ(testing::textAt(pc.textMemory(), 5, 5, 8), " \xDB\xDB\xDB\xDB\xDB  ");
  // Row 12 is 5 + 7, the last row of the glyph, with the tail of the Q.
  EXPECT_EQ(testing::textAt(pc.textMemory(), 12, 5, 8), "    \xDB\xDB\xDB ");
}

TEST(Banner, CellsOfUnsetBitsAreNotTouchedAndTheFillIsTheFirstCharacter) {
  testing::TestMachine machine;
  Pc& pc = machine.pc;
  // Neither this character nor this attribute is drawn below, so an untouched cell can be told
  // from one overwritten with a blank.
  pc.textMemory().fill(TextScreen::Cell{'x', 0x15});
  // Bit 7 of a code is dropped: 0xD1 is drawn as Q.
  BANNER(pc, "\xD1", "*#", 2, 70, 0x4E);
  for (int g = 0; g < 8; ++g) {
    for (int k = 0; k < 8; ++k) {
      const bool set = testing::glyphBit('Q', g, k);
      const TextScreen::Cell cell = pc.textMemory().at(2 + g, 70 + k);
      EXPECT_EQ(cell.character, set ? '*' : 'x');
      EXPECT_EQ(cell.attribute, set ? 0x4E : 0x15);
    }
  }
  // Just below the glyph, which takes rows 2 to 9.
  EXPECT_EQ(pc.textMemory().at(10, 70).character, 'x');
  TextScreen before = pc.textMemory();
  BANNER(pc, "", "", 2, 1, 0x4E);
  for (int i = 0; i < TextScreen::kCells; ++i) EXPECT_EQ(pc.textMemory().at(i).character, before.at(i).character);
}

// The title screen run on a watched machine, with the text screen recorded at
// every waiting point.
struct TitleRun {
  explicit TitleRun(const std::vector<std::pair<char, Nanos>>& keys = {}) {
    // Waits at the same time share one entry, and the last copy stays.
    machine.platform.onSync = [this](Pc& pc) { screens[pc.now()] = pc.textMemory(); };
    for (const auto& [key, at] : keys) machine.platform.press(key, at);
    // The title runs to its end inside the constructor, so the hook and the keys have to be in
    // place before this call.
    titleScreen(game);
  }
  // map::at throws for a time without an entry, so asking for a tick also checks that the title
  // waited exactly then.
  const TextScreen& at(Nanos t) const { return screens.at(t); }

  testing::TestMachine machine;
  Game game{machine.pc};
  std::map<Nanos, TextScreen> screens;
};

constexpr int kTypingStarts = 36;                        // ticks: two seconds of the banner alone
// 36 + 50 + 60 + 18 = 164, the tick at which the tone must start.
constexpr int kToneTick = kTypingStarts + 50 + 60 + 18;  // typing, the key-discarding wait and one second

TEST(TitleScreen, TheBannerStandsAloneForTwoSeconds) {
  TitleRun run;
  ASSERT_FALSE(run.screens.empty());
  // The map is ordered by time, so its first entry is the earliest waiting point.
  EXPECT_EQ(run.screens.begin()->first, tickBoundary(kTypingStarts));
  expectBannerScreen(run.at(tickBoundary(kTypingStarts)));
}

TEST(TitleScreen, TheCreditLineIsTypedOneLetterATick) {
  TitleRun run;
  const std::string credit = testing::textAt(run.at(tickBoundary(kTypingStarts + 50)), 20, 21, 50);
  // Non-blank ends show that the text reaches across all 50 columns, 21 to 70.
  EXPECT_NE(credit.front(), ' ');
  EXPECT_NE(credit.back(), ' ');
  EXPECT_NE(credit.find("QuibRoll"), std::string::npos);
  EXPECT_NE(credit.find("1.0"), std::string::npos);
  // k = 0 is the line before the first letter and k = 50 the finished one. At k = 3 there are 20
  // blanks, 3 letters and 57 blanks, 80 in all.
  for (int k = 0; k <= 50; ++k) {
    const TextScreen& screen = run.at(tickBoundary(kTypingStarts + k));
    EXPECT_EQ(testing::textAt(screen, 20, 1, 80), std::string(20, ' ') + credit.substr(0, static_cast<std::size_t>(k)) +
                                                      std::string(static_cast<std::size_t>(60 - k), ' '))
        << k;
    // Column 21 + k is the next cell to be typed. The remainder brings k = 50 back to column 21,
    // since column 71 lies past the text.
    EXPECT_EQ(screen.at(20, 21 + k % 50).attribute, kWhiteOnBlue);
  }
}

TEST(TitleScreen, ItEndsWithOneTickAt1000HzAndTheWipe) {
  TitleRun run;
  // One tone in the whole run, so the typing itself is silent.
  ASSERT_EQ(run.machine.platform.tones.size(), 1u);
  const Tone& tone = run.machine.platform.tones[0];
  EXPECT_EQ(tone.hertz, 1000);
  EXPECT_EQ(tone.start, tickBoundary(kToneTick));
  EXPECT_EQ(tone.length, ticksToNanos(1));
  for (int i = 0; i < 25 * 80; ++i) ASSERT_EQ(run.machine.pc.textMemory().at(i).character, ' ') << i;
}

TEST(TitleScreen, KeysPressedDuringTheTitleChangeNothing) {
  TitleRun quiet;
  // The last key comes at 7 seconds, before the key-discarding wait ends at tick 36 + 50 + 60 =
  // 146, about 8 seconds in.
  TitleRun pressed({{'q', kSecond}, {27, 3 * kSecond}, {13, 5 * kSecond}, {' ', 6 * kSecond}, {'n', 7 * kSecond}});
  ASSERT_EQ(pressed.machine.platform.tones.size(), 1u);
  EXPECT_EQ(pressed.machine.platform.tones[0].start, quiet.machine.platform.tones[0].start);
  // The empty platform queue shows that the keys were delivered, the empty buffer that they were
  // then thrown away.
  EXPECT_TRUE(pressed.machine.pc.keyBuffer().empty());
  EXPECT_TRUE(pressed.machine.platform.queued.empty());
  ASSERT_EQ(pressed.screens.size(), quiet.screens.size());
  // Only p is tested against its end; the equal sizes asserted above keep q in range.
  for (auto p = pressed.screens.begin(), q = quiet.screens.begin(); p != pressed.screens.end(); ++p, ++q) {
    ASSERT_EQ(p->first, q->first);
    for (int i = 0; i < 25 * 80; ++i) {
      ASSERT_EQ(p->second.at(i).character, q->second.at(i).character);
      ASSERT_EQ(p->second.at(i).attribute, q->second.at(i).attribute);
    }
  }
}

}  // namespace
}  // namespace quib
