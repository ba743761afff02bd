#include "play/key_dispatch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/play_loop.h"
#include "play_bench.h"

namespace quib {
namespace {

using testing::PlayBench;

constexpr Nanos kLater = 200 * kSecond;  // how long the player stays in a dialog

// The play screen's pixels, but for the neighbourhoods of the ball's and
// the pusher's start places in the bench, where they move about.
std::vector<int> screenBesidesPieces(const PlayBench& b) {
  std::vector<int> pixels;
  const auto near = [](int x, int y, Point p) {
    return x >= p.x - 20 && x <= p.x + 27 && y >= p.y - 20 && y <= p.y + 27;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      pixels.push_back(near(x, y, {200, 100}) || near(x, y, {250, 40}) ? -1 : b.at(x, y));
    }
  }
  return pixels;
}

// A maze-like picture that every dialog box would draw over, at a frame
// that does not print the hole clock.
void drawFixture(PlayBench& b) {
  b.s.frameCounter = 2;
  b.pc.GPRINT(std::string(38, '\xDB'), 2, 2, 2, 0, -1);
  b.pc.GPRINT("QUIBROLL", 11, 16, 1, 0, -1);
  b.pc.GPRINT(std::string(38, '\xDC'), 20, 2, 2, 0, -1);
  b.pc.GPRINT("HOLE: 1", 24, 16, 2, 0, -1);
  b.drawPieces();
}

TEST(DirectionKeyTest, TurnThePusherInTheSameFrame) {
  struct Case {
    char key;
    std::int16_t direction;
    Point pusher;
  };
  const std::vector<Case> cases{
      {'E', 1, {250, 38}}, {'D', 2, {250, 42}}, {'S', 3, {248, 40}}, {'F', 4, {252, 40}},
      {'e', 1, {250, 38}}, {'d', 2, {250, 42}}, {'s', 3, {248, 40}}, {'f', 4, {252, 40}},
      {'x', 2, {250, 42}}, {'A', 2, {250, 42}},  // keys of no meaning change nothing
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.drawPieces();
    b.s.pusherDirection = 2;
    b.platform.press(c.key);
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.pusherDirection, c.direction) << c.key;
    EXPECT_EQ(b.s.pusher, c.pusher) << c.key;
  }
}

TEST(DirectionKeyTest, TheArrowKeysTurnThePusherAsTheLettersDo) {
  struct Case {
    std::uint8_t scan;
    std::int16_t direction;
    Point pusher;
  };
  const std::vector<Case> cases{
      {72, 1, {250, 38}},
      {80, 2, {250, 42}},
      {75, 3, {248, 40}},
      {77, 4, {252, 40}},
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.drawPieces();
    b.s.pusherDirection = c.direction == 2 ? 1 : 2;
    b.platform.press(0, c.scan);
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.key, std::string({'\0', static_cast<char>(c.scan)}));
    EXPECT_EQ(b.s.pusherDirection, c.direction) << "scan code " << int{c.scan};
    EXPECT_EQ(b.s.pusher, c.pusher) << "scan code " << int{c.scan};
  }
}

TEST(DirectionKeyTest, OtherExtendedKeysMatchNothing) {
  // Home, PgUp, End, PgDn, F1, and code 0 with the scan codes of E, D, S and F
  // or with those letters' codes as scan codes: a key matches only as a whole.
  for (const int scan : {71, 73, 79, 81, 59, 18, 32, 31, 33, int{'E'}, int{'D'}, int{'S'}, int{'F'}}) {
    PlayBench b;
    b.drawPieces();
    b.s.pusherDirection = 3;
    b.platform.press(0, static_cast<std::uint8_t>(scan));
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.key.size(), 2u);
    EXPECT_EQ(b.s.pusherDirection, 3) << "scan code " << scan;
  }
}

TEST(DirectionKeyTest, AProbeHasTheLastWordInTheFrame) {
  PlayBench b;
  b.drawPieces();
  b.s.pusherDirection = 1;
  b.pixel(253, 37, 2);    // on the pusher's probe (+3, -3) above it
  b.platform.press('E');  // keeps going up, into the wall
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.pusherDirection, 2);
  EXPECT_EQ(b.s.pusher, (Point{250, 42}));
}

TEST(SoundKeyTest, TogglesTheSoundAndItsSecondCounts) {
  struct Case {
    std::int16_t before, after;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}}) {
    PlayBench b;
    b.drawPieces();
    b.s.soundFlag = c.before;
    b.platform.press('t');
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.soundFlag, c.after);
    EXPECT_EQ(b.pc.READCLOCK(), "12:00:01");
  }
}

// P and H: the dialog holds the clock itself; the play loop saves and
// restores the screen and drops the keys pressed meanwhile.
TEST(DialogKeyTest, PauseAndHelpRestoreTheScreenAndDropTheKeysTypedMeanwhile) {
  for (const char key : {'p', 'h'}) {
    PlayBench b;
    drawFixture(b);
    const auto before = screenBesidesPieces(b);
    b.s.pusherDirection = 3;
    b.platform.press(key);
    b.platform.press('x', kLater);  // closes the dialog
    b.platform.press('e', kLater);  // typed with it: dropped
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(screenBesidesPieces(b), before) << key;
    EXPECT_EQ(b.pc.READCLOCK(), "12:00:00") << key;
    EXPECT_GE(b.pc.now(), kLater);
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.key, "");
    EXPECT_EQ(b.s.pusherDirection, 3) << key;
  }
}

TEST(DialogKeyTest, BestScoresHoldTheClockAroundTheirWindow) {
  PlayBench b;
  drawFixture(b);
  b.s.scoresFileFlag = 1;
  const auto before = screenBesidesPieces(b);
  b.platform.press('b', 700 * kMillisecond);  // the clock then reads 12:00:01
  b.platform.press('x', kLater);
  b.platform.press('d', kLater);
  b.s.pusherDirection = 3;
  b.s.speedCount = 16000;
  // Frames of a tenth of a second until the B is read.
  for (int frame = 0; frame < 8; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.scoresWindowFlag, 0);  // the display has shown its own window and put the flag back
  EXPECT_GE(b.pc.now(), kLater);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:01");
  EXPECT_EQ(b.s.lastClockReading, "12:00:01");
  EXPECT_EQ(screenBesidesPieces(b), before);
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.pusherDirection, 3);  // the D typed in the window was dropped
}

TEST(DialogKeyTest, WithoutAScoresFileBShowsTheNotice) {
  PlayBench b;
  drawFixture(b);
  b.s.scoresFileFlag = 0;
  b.s.soundFlag = 1;
  const auto before = screenBesidesPieces(b);
  b.platform.press('B');
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  ASSERT_EQ(b.platform.tones.size(), 1u);  // the notice's tone, with the sound off too
  EXPECT_EQ(b.platform.tones[0].hertz, 1000);
  EXPECT_GE(b.pc.now(), 2 * kSecond - 60 * kMillisecond);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:00");
  EXPECT_EQ(screenBesidesPieces(b), before);
}

TEST(DialogKeyTest, TheInstructionsHoldTheClockAndComeBackToTheSameScreen) {
  PlayBench b;
  drawFixture(b);
  const auto before = screenBesidesPieces(b);
  b.platform.press('i');
  b.platform.press(0, 80, kLater / 2);  // down arrow: scrolls
  b.platform.press('G', 34, kLater);    // G closes the viewer
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_GE(b.pc.now(), kLater);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:00");
  EXPECT_EQ(screenBesidesPieces(b), before);
}

TEST(QuitKeyTest, ContinuingRestoresTheScreenAndTheClock) {
  PlayBench b;
  drawFixture(b);
  const auto before = screenBesidesPieces(b);
  b.s.pusherDirection = 3;
  b.platform.press('q');
  b.platform.press('c', kLater);
  b.platform.press('f', kLater);
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:00");
  EXPECT_EQ(screenBesidesPieces(b), before);
  EXPECT_EQ(b.s.ball, (Point{199, 99}));  // the frame went on
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.pusherDirection, 3);
}

TEST(QuitKeyTest, QuitAndNewGameLeaveTheHoleAtOnce) {
  {
    PlayBench b;
    drawFixture(b);
    b.platform.press('Q');
    b.platform.press('q', kLater);
    EXPECT_EQ(playFrame(b.game), Flow::ExitScreen);
    EXPECT_EQ(b.s.ball, (Point{200, 100}));
  }
  {
    PlayBench b;
    drawFixture(b);
    b.platform.press('Q');
    b.platform.press('n', kLater);
    EXPECT_EQ(playFrame(b.game), Flow::RestartEntry);
    // The state was reset by the dialog and nothing of the frame ran after it.
    EXPECT_EQ(b.s.restartMarker, 1);
    EXPECT_EQ(b.s.ball, (Point{0, 0}));
    EXPECT_EQ(b.s.pusher, (Point{0, 0}));
    EXPECT_EQ(b.s.ballDx, 0);
  }
}

TEST(ForfeitKeyTest, DecliningResumesTheFrameAtTheRedraw) {
  PlayBench b;
  drawFixture(b);
  b.s.pusherDirection = 3;
  b.platform.press('N', 300 * kMillisecond);
  b.platform.press('n', kLater);
  b.s.speedCount = 16000;
  for (int frame = 0; frame < 4; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.key, "N");
  EXPECT_EQ(b.s.forfeitFlag, 0);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:00");  // set back to the reading when the dialog opened
  EXPECT_EQ(b.s.ball, (Point{196, 96}));    // moved in all four frames
  EXPECT_EQ(b.s.pusher, (Point{242, 40}));
  EXPECT_EQ(b.at(199, 99), b.s.ballImage.pixel(3, 3));  // drawn at (196, 96)
}

TEST(ForfeitKeyTest, ConfirmingEndsTheHole) {
  PlayBench b;
  drawFixture(b);
  b.platform.press('N');
  b.platform.press('x', kLater / 2);  // neither Y nor N: asked again
  b.platform.press('y', kLater);
  EXPECT_EQ(playFrame(b.game), Flow::HoleEnd);
  EXPECT_EQ(b.s.forfeitFlag, 1);
  EXPECT_EQ(b.s.ball, (Point{200, 100}));
  EXPECT_GE(b.pc.now(), kLater);
}

TEST(OptionKeyTest, TheOptionMenuHoldsTheClockAndRestoresTheScreen) {
  PlayBench b;
  drawFixture(b);
  const auto before = screenBesidesPieces(b);
  b.platform.press('o');
  b.platform.press('3', kLater);  // back to the game
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_GE(b.pc.now(), kLater);
  EXPECT_EQ(b.pc.READCLOCK(), "12:00:00");
  EXPECT_EQ(screenBesidesPieces(b), before);
}

}  // namespace
}  // namespace quib
