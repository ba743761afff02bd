// The pause box, the help menu, the sound message and the forfeit dialog.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "menu_test_support.h"
#include "menus/forfeit_dialog.h"
#include "menus/help_menu.h"
#include "menus/pause_box.h"
#include "menus/screen_save.h"
#include "menus/sound_message.h"

namespace quib::menus_test {
namespace {

// The play loop's part around the pause box, the help menu and the forfeit dialog.
template <typename Dialog>
void aroundDialog(Game& game, Dialog dialog) {
  saveScreen(game);
  dialog(game);
  restoreScreen(game);
  game.pc.FLUSHKEYS();
}

using PauseBox = DialogTest;

TEST_F(PauseBox, ShowsPausedUntilAnyKey) {
  EXPECT_THROW(pauseBox(game), TestPlatform::RunOut);
  EXPECT_TRUE(showsText(pc(), " PAUSED ", 11, 17, 3, 0));
}

TEST_F(PauseBox, HoldsTheClockWhileTheKeyComesMinutesLater) {
  const PlayScreen before = pc().playMemory();
  const std::string clockBefore = pc().READCLOCK();
  const Nanos started = pc().now();
  typeSlowly("x", 7 * kMinute);
  aroundDialog(game, pauseBox);
  EXPECT_GE(pc().now() - started, 7 * kMinute);
  EXPECT_EQ(pc().READCLOCK(), clockBefore);
  EXPECT_EQ(game.state.lastClockReading, clockBefore);
  EXPECT_TRUE(samePicture(pc().playMemory(), before));
  EXPECT_TRUE(keyboard().queued.empty());
}

using HelpMenu = DialogTest;

TEST_F(HelpMenu, ShowsTheKeysAndTheCompass) {
  EXPECT_THROW(helpMenu(game), TestPlatform::RunOut);
  const struct {
    std::string text;
    int row, column, foreground;
  } lines[] = {
      {"I = INSTRUCTIONS", 7, 8, 0},
      {"H = HELP MENU    DIRECTIONS", 9, 8, 0},
      {"P = PAUSE GAME", 11, 8, 0},
      {"N = NEXT HOLE", 13, 8, 0},
      {"T = TOGGLE SOUND", 15, 8, 0},
      {"+ = ESCAPE IF TRAPED", 17, 8, 0},
      {"B = BEST SCORES  O = OPTIONS", 19, 8, 0},
      {" Q = QUIT GAME / NEW GAME ", 21, 8, 1},
      {"E", 11, 30, 3},
      {std::string(1, char{24}), 12, 30, 3},
      {std::string{'S', char{27}, ' ', char{26}, 'F'}, 13, 28, 3},
      {std::string(1, char{25}), 14, 30, 3},
      {"D", 15, 30, 3},
  };
  for (const auto& line : lines) EXPECT_TRUE(showsText(pc(), line.text, line.row, line.column, line.foreground, 2));
}

TEST_F(HelpMenu, HoldsTheClockWhileTheKeyComesMinutesLater) {
  const PlayScreen before = pc().playMemory();
  const std::string clockBefore = pc().READCLOCK();
  const Nanos started = pc().now();
  typeSlowly("q", 12 * kMinute);
  aroundDialog(game, helpMenu);
  EXPECT_GE(pc().now() - started, 12 * kMinute);
  EXPECT_EQ(pc().READCLOCK(), clockBefore);
  EXPECT_TRUE(samePicture(pc().playMemory(), before));
}

// With snow suppression on, drawing takes time: the pause box reads the clock
// after its few characters are drawn, the help menu before anything. Starting
// 3 ms before a half second, only the pause box's reading rounds up.
TEST(DialogClockReading, PauseReadsAfterDrawingHelpBefore) {
  const Nanos justBeforeHalf = 12 * 3600 * kSecond + 497 * kMillisecond;
  const Nanos noon = 12 * 3600 * kSecond;
  const struct {
    void (*dialog)(Game&);
    Nanos clockAfter;
  } cases[] = {{pauseBox, noon + kSecond}, {helpMenu, noon}};
  for (const auto& c : cases) {
    TestMachine machine(justBeforeHalf);
    Game game(machine.pc);
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = 0;
    machine.platform.press('k', 3 * kMinute);
    c.dialog(game);
    EXPECT_EQ(machine.pc.timeOfDay(), c.clockAfter);
  }
}

// A key typed while the box is still being drawn is flushed before the wait:
// the box stays until the next key.
TEST(DialogFlush, AKeyPressedWhileDrawingIsDropped) {
  for (void (*dialog)(Game&) : {pauseBox, helpMenu}) {
    TestMachine machine;
    Game game(machine.pc);
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = 0;
    machine.platform.press('a', 1 * kMillisecond);
    machine.platform.press('b', 2 * kMinute);
    dialog(game);
    EXPECT_GE(machine.pc.now(), 2 * kMinute);
    EXPECT_TRUE(machine.platform.queued.empty());
  }
}

// The play screen is kept as it stood at the last waiting point, to see a
// message that is gone again when its dialog returns.
struct SoundMessage : ::testing::Test {
  SoundMessage() {
    machine.platform.onSync = [this](Pc& pc) { lastSeen = pc.playMemory(); };
    machine.pc.PLAYSCREEN();
    paintPattern(machine.pc);
    game.state.snowFlag = -1;
  }
  TestMachine machine;
  Game game{machine.pc};
  PlayScreen lastSeen;
};

// The message names the state the key is about to set, and leaves the
// toggling itself to the play loop.
TEST_F(SoundMessage, NamesTheComingStateForASecondThatCounts) {
  const struct {
    std::int16_t flag;
    const char* shown;
    const char* notShown;
  } cases[] = {{0, " SOUND OFF ", " SOUND ON "}, {1, " SOUND ON ", " SOUND OFF "}};
  for (const auto& c : cases) {
    game.state.soundFlag = c.flag;
    const PlayScreen before = machine.pc.playMemory();
    const Nanos clockBefore = machine.pc.timeOfDay();
    soundMessage(game);

    EXPECT_TRUE(showsText(lastSeen, c.shown, 11, 15, 3, 0));
    EXPECT_FALSE(showsText(lastSeen, c.notShown, 11, 15, 3, 0));

    EXPECT_EQ(game.state.soundFlag, c.flag);
    EXPECT_TRUE(samePicture(machine.pc.playMemory(), before));
    // Eighteen ticks, just under a second, and the clock is not set back.
    const Nanos counted = machine.pc.timeOfDay() - clockBefore;
    EXPECT_GT(counted, 950 * kMillisecond);
    EXPECT_LE(counted, kSecond);
  }
}

TEST_F(SoundMessage, KeysTypedDuringTheMessageAreDropped) {
  machine.platform.press('e', machine.pc.now() + 400 * kMillisecond);
  soundMessage(game);
  EXPECT_TRUE(machine.platform.queued.empty());
  EXPECT_TRUE(machine.pc.keyBuffer().empty());
}

using ForfeitDialog = DialogTest;

TEST_F(ForfeitDialog, AsksForYesOrNo) {
  EXPECT_THROW(forfeitDialog(game), TestPlatform::RunOut);
  const struct {
    const char* text;
    int row;
  } lines[] = {{"YOU WILL FORFEIT THIS HOLE AND", 7},
               {"NOT BE ELIGIBLE FOR BEST TIME", 9},
               {"SCORES. IS THIS WHAT YOU WANT?", 11},
               {"SELECT ONE:", 14},
               {"     <Y>=YES  <N>=NO (CONTINUE)", 17}};
  for (const auto& line : lines) EXPECT_TRUE(showsText(pc(), line.text, line.row, 5, 0, 2));
}

// Yes ends the hole with the time spent in the dialog counted; no sets the
// clock back to its reading when the dialog opened. Either way the screen is
// given back, and every other key is waited past.
TEST_F(ForfeitDialog, YesForfeitsNoResumesOtherKeysWait) {
  const struct {
    const char* keys;
    bool forfeited;
  } cases[] = {
      {"Y", true}, {"y", true}, {"N", false}, {"n", false}, {"x1 \r\x1bQy", true}, {"ab?n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    game.state.forfeitFlag = 0;
    const PlayScreen before = pc().playMemory();
    const std::string clockBefore = pc().READCLOCK();
    const Nanos started = pc().now();
    saveScreen(game);
    typeSlowly(c.keys, 2 * kMinute);
    EXPECT_EQ(forfeitDialog(game), c.forfeited);
    EXPECT_EQ(game.state.forfeitFlag, c.forfeited ? 1 : 0);
    EXPECT_TRUE(samePicture(pc().playMemory(), before));
    EXPECT_TRUE(keyboard().queued.empty());
    const Nanos waited = pc().now() - started;
    EXPECT_GE(waited, static_cast<Nanos>(std::string(c.keys).size()) * 2 * kMinute);
    if (c.forfeited) {
      EXPECT_NE(pc().READCLOCK(), clockBefore);
    } else {
      EXPECT_EQ(pc().READCLOCK(), clockBefore);
    }
  }
}

TEST_F(ForfeitDialog, KeysWithoutACharacterDoNothing) {
  saveScreen(game);
  pressLater(0, 72);  // up arrow
  pressLater(0, 59);  // F1
  EXPECT_THROW(forfeitDialog(game), TestPlatform::RunOut);
  EXPECT_EQ(game.state.forfeitFlag, 0);
  EXPECT_TRUE(showsText(pc(), "SELECT ONE:", 14, 5, 0, 2));
}

TEST(ForfeitFlush, AYesTypedWhileTheDialogIsDrawnIsDropped) {
  TestMachine machine;
  Game game(machine.pc);
  machine.pc.PLAYSCREEN();
  game.state.snowFlag = 0;
  saveScreen(game);
  machine.platform.press('y', machine.pc.now() + kMillisecond);
  machine.platform.press('n', machine.pc.now() + kMinute);
  EXPECT_FALSE(forfeitDialog(game));
  EXPECT_EQ(game.state.forfeitFlag, 0);
}

}  // namespace
}  // namespace quib::menus_test
