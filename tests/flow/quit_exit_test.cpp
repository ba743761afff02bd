/*
 * Runs the quit dialog and the farewell screen on a simulated machine and checks what they return,
 * draw, write and forget. Both fixtures put the machine in play mode and hook the platform's key
 * wait, because the call may replace what the player reads before it returns. A test queues a key
 * with its time, makes the call, and compares the captured text, the files in the machine's
 * directory and the game state. The sound flag links the two halves: the dialog saves it in
 * TEMPQUIB.DAT for a new game, and the farewell deletes that file.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/exit_screen.h"
#include "host/pc.h"
#include "menus/quit_dialog.h"
#include "state/game.h"
#include "support/game_files.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"
#include "support/text_cells.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

struct Key {
  std::uint8_t code;
  std::uint8_t scan;
};

// A hole in progress when Q is pressed.
struct QuitDuringPlay {
  // Apart from the default sound flag, the fields get values unlike a fresh game's, so a test can
  // tell a kept field from a reset one. The hook captures `this`, so the object must stay where it
  // was built.
  explicit QuitDuringPlay(std::int16_t soundFlag = 0) {
    machine.pc.PLAYSCREEN();
    GameState& state = game.state;
    state.soundFlag = soundFlag;
    state.snowFlag = -1;
    state.holeNumber = 4;
    state.courseTotal = "00:21:05";
    state.bestScores[1] = {"ABC", "0:12:34", 6};
    state.scoresFileFlag = 1;
    // Row 12 is read during the wait, since after N the same 34 columns hold the BEGINNING NEW
    // GAME message.
    machine.platform.onKeyWait = [this](Pc& pc) { offer = testing::playText(pc, 12, 4, 34, 3, 0); };
  }
  Flow press(Key key) {
    // The key comes at one second, so the dialog has to wait for it and the hook gets its turn.
    machine.platform.press(key.code, key.scan, kSecond);
    return quitDialog(game);
  }
  fs::path tempFile() const { return machine.directory / "TEMPQUIB.DAT"; }

  // Declared before the game, which is built on this machine's pc.
  testing::TestMachine machine;
  Game game{machine.pc};
  std::string offer;
};

TEST(QuitDialog, QQuitsNStartsANewGameAndAnyOtherKeyContinues) {
  struct Case {
    const char* name;
    Key key;
    Flow flow;
  };
  // Letters are tried in both cases. Escape, x and an arrow key, whose code is 0, must take the
  // same way as C.
  for (const Case& c :
       {Case{"q", {'q', 16}, Flow::ExitScreen}, Case{"Q", {'Q', 16}, Flow::ExitScreen},
        Case{"c", {'c', 46}, Flow::Play}, Case{"C", {'C', 46}, Flow::Play}, Case{"x", {'x', 45}, Flow::Play},
        Case{"Escape", {27, 1}, Flow::Play}, Case{"an arrow", {0, 72}, Flow::Play},
        Case{"n", {'n', 49}, Flow::RestartEntry}, Case{"N", {'N', 49}, Flow::RestartEntry}}) {
    SCOPED_TRACE(c.name);
    QuitDuringPlay play;
    EXPECT_EQ(play.press(c.key), c.flow);
    EXPECT_EQ(play.offer, "<Q>UIT    <C>ONTINUE    <N>EW GAME");
    // The top left and bottom right corners: the frame spans rows 11 to 13 and columns 2 to 39.
    EXPECT_EQ(testing::playText(play.machine.pc, 11, 2, 1, 1, 0), "\xC9");
    EXPECT_EQ(testing::playText(play.machine.pc, 13, 39, 1, 1, 0), "\xBC");
    // N is left out because it does write, sound and reset; the next test covers it.
    if (c.flow != Flow::RestartEntry) {
      // Nothing is written, sounded or forgotten.
      EXPECT_FALSE(fs::exists(play.tempFile()));
      EXPECT_TRUE(play.machine.platform.tones.empty());
      EXPECT_EQ(play.game.state.holeNumber, 4);
      EXPECT_EQ(play.game.state.courseTotal, "00:21:05");
    }
  }
}

TEST(QuitDialog, NewGameCarriesOnlyTheSoundFlagAcrossTheReset) {
  for (const std::int16_t soundFlag : {0, 1}) {
    SCOPED_TRACE(soundFlag);
    QuitDuringPlay play(soundFlag);
    play.machine.platform.press('n', 49, kSecond);
    play.machine.platform.press('s', 31, kSecond);  // typed straight after N: flushed
    ASSERT_EQ(quitDialog(play.game), Flow::RestartEntry);
    // The number has a blank where a minus sign would stand and another after it, a form that
    // restartEntry reads back.
    EXPECT_EQ(testing::readBytes(play.tempFile()), soundFlag == 0 ? " 0 \r\n" : " 1 \r\n");
    // Sounded with the sounds off too.
    ASSERT_EQ(play.machine.platform.tones.size(), 1u);
    EXPECT_EQ(play.machine.platform.tones[0].hertz, 1000);
    EXPECT_EQ(play.machine.platform.tones[0].length, ticksToNanos(0.5));
    // 6 + 21 + 7 = 34 columns, exactly the width of the offer, so none of its letters remain.
    EXPECT_EQ(testing::playText(play.machine.pc, 12, 4, 34, 3, 0),
              std::string(6, ' ') + "  BEGINNING NEW GAME " + std::string(7, ' '));
    const GameState& state = play.game.state;
    // The marker of 1 lets restartEntry skip the instructions and read the saved sound flag.
    EXPECT_EQ(state.restartMarker, 1);
    // 0 even when 1 was saved: the state no longer holds the old flag, only TEMPQUIB.DAT does.
    EXPECT_EQ(state.soundFlag, 0);
    EXPECT_EQ(state.snowFlag, 0);
    EXPECT_EQ(state.holeNumber, 0);
    EXPECT_EQ(state.courseTotal, "");
    EXPECT_EQ(state.scoresFileFlag, 0);
    EXPECT_EQ(state.bestScores[1].initials, "");
    EXPECT_TRUE(play.machine.pc.keyBuffer().empty());
  }
}

// The farewell on a watched machine: the text screen is kept as it stands
// when the key is awaited.
struct Farewell {
  Farewell() {
    // Starting in play mode gives the later check for text mode something to prove.
    machine.pc.PLAYSCREEN();
    game.state.snowFlag = -1;
    machine.platform.onKeyWait = [this](Pc& pc) { shown = pc.textMemory(); };
  }
  fs::path file(const char* name) const { return machine.directory / name; }

  testing::TestMachine machine;
  Game game{machine.pc};
  TextScreen shown;
};

TEST(ExitScreen, ItDeletesTheSoundFileAndLeavesTheOthers) {
  // Without the file the screen must still end normally, so the deletion has to accept that
  // nothing is there.
  for (const bool withSoundFile : {true, false}) {
    SCOPED_TRACE(withSoundFile);
    Farewell farewell;
    if (withSoundFile) testing::writeBytes(farewell.file("TEMPQUIB.DAT"), " 1 \r\n");
    testing::writeBytes(farewell.file("QUIBROLL.DAT"), "ABC,0:12:34, 6 \r\n");
    testing::writeBytes(farewell.file("QUIBSPED.DAT"), " 2280 \r\n");
    testing::writeBytes(farewell.file("QUIBFLKR.DAT"), "SNOW SUPPRESSION ON\r\n");
    farewell.machine.platform.press('x', kSecond);
    EXPECT_EQ(exitScreen(farewell.game), Flow::End);
    EXPECT_FALSE(fs::exists(farewell.file("TEMPQUIB.DAT")));
    EXPECT_EQ(testing::readBytes(farewell.file("QUIBROLL.DAT")), "ABC,0:12:34, 6 \r\n");
    EXPECT_EQ(testing::readBytes(farewell.file("QUIBSPED.DAT")), " 2280 \r\n");
    EXPECT_EQ(testing::readBytes(farewell.file("QUIBFLKR.DAT")), "SNOW SUPPRESSION ON\r\n");
  }
}

TEST(ExitScreen, AKeyTypedBeforeTheFarewellDoesNotEndIt) {
  Farewell farewell;
  // This key is in the buffer at time 0 and none is queued behind it. Once it is discarded,
  // nothing can end the wait and the platform throws RunOut; a normal return would mean that the
  // old key was taken.
  farewell.machine.pc.keyBuffer().push(KeyPress{'n', 49, 0});
  EXPECT_THROW(exitScreen(farewell.game), testing::TestPlatform::RunOut);
}

TEST(ExitScreen, TheFarewellFrameWaitsForAKeyAndLeavesABlankScreen) {
  Farewell farewell;
  farewell.machine.platform.press(' ', 7 * kSecond);
  EXPECT_EQ(exitScreen(farewell.game), Flow::End);
  // The clock stands at the very time of the key: nothing ended the wait earlier and no delay
  // followed it.
  EXPECT_EQ(farewell.machine.pc.now(), 7 * kSecond);

  const TextScreen& shown = farewell.shown;
  EXPECT_EQ(testing::textAt(shown, 4, 8, 31), " THANKS FOR PLAYING QUIBROLL...");
  EXPECT_EQ(testing::textAt(shown, 18, 8, 28), " PRESS ANY KEY FOR DOS      ");
  // Some text must stand in columns 8 to 78 of these rows, but its wording is left open.
  for (int row = 11; row <= 14; ++row) {
    const std::string line = testing::textAt(shown, row, 8, 71);
    EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << row;
    EXPECT_EQ(line.back(), ' ') << row;  // column 78, the frame's last inside column, stays clear
    EXPECT_EQ(testing::textAt(shown, row, 1, 7), " \xBA     ") << row;
  }
  // The four corners put the frame on rows 2 to 22 and columns 2 to 79.
  EXPECT_EQ(shown.at(2, 2).character, 0xC9);
  EXPECT_EQ(shown.at(2, 79).character, 0xBB);
  EXPECT_EQ(shown.at(22, 2).character, 0xC8);
  EXPECT_EQ(shown.at(22, 79).character, 0xBC);
  EXPECT_EQ(shown.at(12, 79).character, 0xBA);
  for (int i = 0; i < 25 * 80; ++i) ASSERT_EQ(shown.at(i).attribute, 7) << i;

  // From here the machine itself is read, as it stands after the return, and no longer the copy
  // kept during the wait.
  EXPECT_EQ(farewell.machine.pc.mode(), ScreenMode::Text);
  for (int i = 0; i < 25 * 80; ++i) {
    ASSERT_EQ(farewell.machine.pc.textMemory().at(i).character, ' ') << i;
    ASSERT_EQ(farewell.machine.pc.textMemory().at(i).attribute, 7) << i;
  }
}

}  // namespace
}  // namespace quib
