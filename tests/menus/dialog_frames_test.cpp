// Where the box of each dialog of play lies: its frame one cell outside the
// interior, the frame's lines and colours, and the title set into its top.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "menu_test_support.h"
#include "menus/forfeit_dialog.h"
#include "menus/help_menu.h"
#include "menus/instructions_viewer.h"
#include "menus/option_menu.h"
#include "menus/pause_box.h"
#include "menus/sound_message.h"
#include "menus/special_option_menu.h"

namespace quib::menus_test {
namespace {

struct Box {
  int top, left, bottom, right;  // the interior
  int style;                     // 1 single lines, 2 double
  int foreground, background;
};

// The corners and one piece of each side of the frame around the interior.
::testing::AssertionResult framed(const PlayScreen& screen, const Box& box) {
  const bool single = box.style == 1;
  const char topLeft = single ? '\xDA' : '\xC9', topRight = single ? '\xBF' : '\xBB';
  const char bottomLeft = single ? '\xC0' : '\xC8', bottomRight = single ? '\xD9' : '\xBC';
  const char across = single ? '\xC4' : '\xCD', down = single ? '\xB3' : '\xBA';
  const int above = box.top - 1, below = box.bottom + 1, leftSide = box.left - 1, rightSide = box.right + 1;
  const struct {
    char c;
    int row, column;
  } cells[] = {
      {topLeft, above, leftSide},      {topRight, above, rightSide}, {bottomLeft, below, leftSide},
      {bottomRight, below, rightSide}, {across, below, box.right},   {down, box.top, leftSide},
      {down, box.bottom, rightSide},
  };
  for (const auto& cell : cells) {
    auto shown = showsText(screen, std::string(1, cell.c), cell.row, cell.column, box.foreground, box.background);
    if (!shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

// "[" + title + "]" from the frame's second cell; the title itself once more
// in its own colour.
::testing::AssertionResult titled(const PlayScreen& screen, const Box& box, const std::string& title, int titleColour) {
  const int row = box.top - 1;
  auto shown = showsText(screen, "[", row, box.left, box.foreground, box.background);
  if (shown) shown = showsText(screen, title, row, box.left + 1, titleColour, box.background);
  if (shown) {
    shown = showsText(screen, "]", row, box.left + 1 + static_cast<int>(title.size()), box.foreground, box.background);
  }
  return shown;
}

using DialogFrames = DialogTest;

// The dialogs that wait for a key: the screen is read while they wait.
TEST_F(DialogFrames, EachWaitingDialogDrawsItsBox) {
  const struct {
    const char* name;
    std::function<void(Game&)> open;
    Box box;
  } dialogs[] = {
      {"pause", pauseBox, {11, 15, 11, 26, 1, 1, 2}},
      {"forfeit", forfeitDialog, {6, 3, 18, 38, 2, 1, 2}},
      {"options", optionMenu, {11, 3, 16, 34, 1, 1, 0}},
      {"course length", specialOptionMenu, {11, 3, 16, 34, 1, 1, 0}},
      {"instructions",
       [](Game& g) { instructionsViewer(g, g.state.ballImage, g.state.pusherImage, g.state.holeImage); },
       {2, 2, 22, 39, 2, 1, 2}},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    paintPattern(pc());
    EXPECT_THROW(dialog.open(game), TestPlatform::RunOut);
    EXPECT_TRUE(framed(pc().playMemory(), dialog.box));
  }
}

TEST_F(DialogFrames, TheHelpMenuIsADoubleBoxAroundATitledSingleOne) {
  EXPECT_THROW(helpMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(framed(pc().playMemory(), {3, 4, 21, 37, 2, 1, 2}));
  const Box inner{5, 6, 19, 35, 1, 1, 2};
  EXPECT_TRUE(framed(pc().playMemory(), inner));
  EXPECT_TRUE(titled(pc().playMemory(), inner, " HELP MENU ", 0));
}

TEST_F(DialogFrames, TheMenusCarryTheirTitlesInWhite) {
  const Box box{11, 3, 16, 34, 1, 1, 0};
  EXPECT_THROW(optionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(titled(pc().playMemory(), box, " OPTION MENU ", 3));

  paintPattern(pc());
  EXPECT_THROW(specialOptionMenu(game), TestPlatform::RunOut);
  EXPECT_TRUE(titled(pc().playMemory(), box, " SPECIAL OPTION MENU ", 3));
}

// The play screen as it stood at the last waiting point: the sound message
// is gone again when it returns.
TEST(SoundMessageFrame, IsAOneRowSingleBox) {
  PlayScreen seen;
  TestMachine machine;
  machine.platform.onSync = [&seen](Pc& pc) { seen = pc.playMemory(); };
  Game game(machine.pc);
  machine.pc.PLAYSCREEN();
  paintPattern(machine.pc);
  game.state.snowFlag = -1;
  soundMessage(game);
  EXPECT_TRUE(framed(seen, {11, 14, 11, 27, 1, 1, 2}));
}

}  // namespace
}  // namespace quib::menus_test
