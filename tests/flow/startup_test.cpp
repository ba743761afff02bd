/*
 * Checks how a game is set up: the default speed, the files consulted at a start, the state it
 * leaves and the four sprite images. The fixture offers two ways into restartEntry. With the
 * restart marker at 0 the instructions are shown and need a G; with 1 the game goes straight on
 * and takes the sound flag from TEMPQUIB.DAT. Tests put files into the machine's directory first,
 * then start a game and compare state and files.
 */
#include "flow/startup.h"

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "flow/default_speed.h"
#include "flow/sprite_images.h"
#include "host/pc.h"
#include "state/game.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::readBytes;
using testing::TestMachine;
using testing::TestPlatform;
using testing::writeBytes;

constexpr std::uint8_t kScanG = 34;

class RestartEntry : public ::testing::Test {
 protected:
  std::filesystem::path file(const char* name) const { return m.directory / name; }

  // The first game: the instructions are shown and wait for G.
  Flow firstGame() {
    // Without this key the wait in the instructions would make the platform throw RunOut.
    m.platform.press(static_cast<std::uint8_t>('G'), kScanG);
    return restartEntry(game);
  }
  // A game begun by NEW GAME or ANOTHER GAME, after its reset.
  Flow laterGame() {
    // The state is replaced before the marker is set; the other way round, the fresh state would
    // put the marker back to 0.
    game.state = GameState{};
    game.state.restartMarker = 1;
    return restartEntry(game);
  }

  TestMachine m;
  Game game{m.pc};
  // Refers to the game's own state, so it still shows current values after laterGame assigns a new
  // GameState.
  GameState& state = game.state;
};

TEST(DefaultSpeed, IsTwoHundredEightyFivePassesAPointOfRatingExceptAtFour) {
  struct Case {
    std::int16_t rating;
    std::int16_t count;
  };
  // The rule is rating times 285: 3 gives 855 and 25 gives 7125. A rating of 4 would give 1140 by
  // that rule, but must yield 85.
  for (const Case c :
       {Case{0, 0}, Case{1, 285}, Case{3, 855}, Case{4, 85}, Case{5, 1425}, Case{8, 2280}, Case{25, 7125}}) {
    EXPECT_EQ(defaultSpeedCount(c.rating), c.count) << "rating " << c.rating;
  }
  // 8 * 285 = 2280, the count that the first start below writes to QUIBSPED.DAT.
  EXPECT_EQ(processorRating(), 8);
}

TEST_F(RestartEntry, FirstStartInAnEmptyDirectory) {
  EXPECT_EQ(firstGame(), Flow::FirstHoleSetUp);

  EXPECT_EQ(readBytes(file("QUIBSPED.DAT")), " 2280 \r\n");
  EXPECT_EQ(state.speedCount, 2280);
  EXPECT_EQ(state.soundFlag, 0);
  // -1 means that suppression is off, here because there is no QUIBFLKR.DAT; 0 means on.
  EXPECT_EQ(state.snowFlag, -1);
  EXPECT_EQ(state.scoresFileFlag, 0);
  EXPECT_TRUE(state.bestScores[1].initials.empty());
  EXPECT_EQ(state.ballDx, -1);
  EXPECT_EQ(state.ballDy, -1);
  EXPECT_EQ(state.firstHoleMarker, 1);
  EXPECT_EQ(state.restartMarker, 0);
  // The queued G is gone only if something took it from the platform.
  EXPECT_TRUE(m.platform.queued.empty()) << "the instructions were not shown";
  EXPECT_EQ(m.pc.mode(), ScreenMode::Play);
  EXPECT_EQ(m.pc.playBackground(), 1);
  EXPECT_EQ(m.pc.palette(), 1);
  // Unlike the speed file, these two are not created by a start.
  EXPECT_FALSE(std::filesystem::exists(file("QUIBFLKR.DAT")));
  EXPECT_FALSE(std::filesystem::exists(file("TEMPQUIB.DAT")));
}

TEST_F(RestartEntry, TheInstructionsAreShownOnTheFirstGameOnly) {
  // No key is queued, so reaching the wait throws.
  EXPECT_THROW(restartEntry(game), TestPlatform::RunOut) << "the first game waits in the instructions";
  EXPECT_NO_THROW(laterGame()) << "a later game must not wait for a key";
  // The start uses the marker up; it has to be set again before the next later game, as laterGame
  // does.
  EXPECT_EQ(state.restartMarker, 0);
}

TEST_F(RestartEntry, AStoredSpeedIsReadAndNeverRewritten) {
  // The first text is spaced unlike the game's own output, so rewriting the same number would
  // show. -1 and 0 must be kept too, not replaced by the default count.
  for (const std::string& bytes : {std::string("  85\r\n"), std::string("-1 \r\n"), std::string(" 0 \r\n")}) {
    writeBytes(file("QUIBSPED.DAT"), bytes);
    laterGame();
    EXPECT_EQ(readBytes(file("QUIBSPED.DAT")), bytes);
    // stoi skips leading blanks and stops after the digits, so it can take the raw file text.
    EXPECT_EQ(state.speedCount, std::stoi(bytes)) << bytes;
  }
}

TEST_F(RestartEntry, TheSnowFileOfAnyContentTurnsSuppressionOn) {
  for (const std::string& bytes : {std::string(), std::string("SNOW SUPPRESSION ON\r\n"), std::string("x")}) {
    writeBytes(file("QUIBFLKR.DAT"), bytes);
    laterGame();
    EXPECT_EQ(state.snowFlag, 0) << '"' << bytes << '"';
    EXPECT_EQ(readBytes(file("QUIBFLKR.DAT")), bytes);
  }
  // The flag is worked out afresh at each start, so it returns to -1 once the file is gone.
  std::filesystem::remove(file("QUIBFLKR.DAT"));
  laterGame();
  EXPECT_EQ(state.snowFlag, -1);
}

TEST_F(RestartEntry, TheSoundFlagComesAcrossANewGameOnly) {
  writeBytes(file("TEMPQUIB.DAT"), " 1 \r\n");
  laterGame();
  EXPECT_EQ(state.soundFlag, 1);

  // The same file left over from an earlier run is ignored at program start.
  ASSERT_EQ(programStart(game), Flow::RestartEntry);
  // With the marker at 0 the next start passes over the file, although it still holds 1.
  EXPECT_EQ(state.restartMarker, 0);
  firstGame();
  EXPECT_EQ(state.soundFlag, 0);
  // Ignored but not deleted; the exit screen does that.
  EXPECT_TRUE(std::filesystem::exists(file("TEMPQUIB.DAT")));

  std::filesystem::remove(file("TEMPQUIB.DAT"));
  laterGame();
  EXPECT_EQ(state.soundFlag, 0) << "no file: the sounds are on";
}

TEST_F(RestartEntry, ProgramStartBeginsFromAFreshState) {
  // Values that a fresh state does not have, each checked below to be gone.
  state.holeIndex = 5;
  state.soundFlag = 1;
  state.courseTotal = "00:12:00";
  state.restartMarker = 1;
  EXPECT_EQ(programStart(game), Flow::RestartEntry);
  EXPECT_EQ(state.holeIndex, 0);
  EXPECT_EQ(state.soundFlag, 0);
  EXPECT_TRUE(state.courseTotal.empty());
  EXPECT_EQ(state.restartMarker, 0);
}

TEST_F(RestartEntry, ReadsTheBestScoresFile) {
  // Each line holds initials, time and number of mazes. The five lines fill entries 1 to 5, so the
  // first lands in bestScores[1] and the last in bestScores[5].
  writeBytes(file("QUIBROLL.DAT"),
             "ABC,0:12:34, 6 \r\n---,0:00:00, 0 \r\n---,0:00:00, 0 \r\n---,0:00:00, 0 \r\n---,0:00:00, 0 \r\n");
  laterGame();
  EXPECT_EQ(state.scoresFileFlag, 1);
  EXPECT_EQ(state.bestScores[1].initials, "ABC");
  EXPECT_EQ(state.bestScores[1].time, "0:12:34");
  EXPECT_EQ(state.bestScores[1].mazes, 6);
  EXPECT_EQ(state.bestScores[5].initials, "---");
}

TEST_F(RestartEntry, EveryGameStartsWithTheBallGoingUpAndLeftAndANewMazeOrder) {
  laterGame();
  state.ballDx = 1;
  state.ballDy = 1;
  state.mazeOrder = {};
  laterGame();
  EXPECT_EQ(state.ballDx, -1);
  EXPECT_EQ(state.ballDy, -1);
  std::array<std::int16_t, 12> mazes{};
  // The order occupies entries 1 to 12, and entry 0 is skipped. It is sorted because the sequence
  // depends on the clock while the set of mazes does not.
  std::copy(state.mazeOrder.begin() + 1, state.mazeOrder.begin() + 13, mazes.begin());
  std::sort(mazes.begin(), mazes.end());
  EXPECT_EQ(mazes, (std::array<std::int16_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// The pictures of the four images, as colours 0-3, row 0 at the top.
std::string picture(const Sprite& image) {
  // Eight digits and a slash for each row make 72 characters, so a failed comparison prints a
  // readable picture.
  std::string rows;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) rows += static_cast<char>('0' + image.pixel(column, row));
    rows += '/';
  }
  return rows;
}

TEST(SpriteImages, AreTheHolePusherBallAndBlankPictures) {
  GameState state;
  loadSpriteImages(state);
  EXPECT_EQ(picture(state.holeImage), "00000000/00333300/03000030/03033030/03033030/03000030/00333300/00000000/");
  EXPECT_EQ(picture(state.pusherImage), "00000000/02222220/02300320/02033020/02033020/02300320/02222220/00000000/");
  EXPECT_EQ(picture(state.ballImage), "00000000/00011000/00100100/01033010/01033010/00100100/00011000/00000000/");
  EXPECT_EQ(picture(state.blankImage), "00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/");
  // The blank image must have the same two leading words as the others, though its pixels are all
  // 0.
  for (const Sprite* image : {&state.holeImage, &state.pusherImage, &state.ballImage, &state.blankImage}) {
    EXPECT_EQ(image->words[0], 16);
    EXPECT_EQ(image->words[1], 8);
  }
}

}  // namespace
}  // namespace quib
