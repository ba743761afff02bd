// Watching a recording: what the playback keys and buttons do to its speed,
// its pause and frame step and its skip to the next hole, and the status
// that shows where it stands.
#include "app/controls/playback_controls.h"

#include <optional>

#include <gtest/gtest.h>

#include "app/pacer.h"

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;
constexpr KeyPress kSpace{' ', 57, 0, 0};
constexpr KeyPress kPlus{'+', 13, 0, 0};
constexpr KeyPress kMinus{'-', 12, 0, 0};
constexpr KeyPress kRight{0, 77, 0, 0};
constexpr KeyPress kLeft{0, 75, 0, 0};
constexpr KeyPress kStop{'.', 52, 0, 0};
constexpr KeyPress kNext{'n', 49, 0, 0};

TEST(PlaybackKeys, EachKeyAsksForItsActionAndNoOtherKeyDoes) {
  struct Case {
    KeyPress key;
    std::optional<PlaybackAction> action;
  };
  const Case cases[] = {
      {kSpace, PlaybackAction::Pause},
      {{'p', 25, 0, 0}, PlaybackAction::Pause},
      {{'P', 25, 0, 0}, PlaybackAction::Pause},
      {kPlus, PlaybackAction::Faster},
      {{'=', 13, 0, 0}, PlaybackAction::Faster},
      {kRight, PlaybackAction::Faster},
      {kMinus, PlaybackAction::Slower},
      {{'_', 12, 0, 0}, PlaybackAction::Slower},
      {kLeft, PlaybackAction::Slower},
      {kStop, PlaybackAction::Step},
      {kNext, PlaybackAction::NextHole},
      {{'N', 49, 0, 0}, PlaybackAction::NextHole},
      {{0, 81, 0, 0}, PlaybackAction::NextHole},  // PgDn
      // The game's keys are nothing to a playback: steering, quitting, Enter,
      // and a character that happens to share an arrow's scan code.
      {{'e', 18, 0, 0}, std::nullopt},
      {{'q', 16, 0, 0}, std::nullopt},
      {{'\r', 28, 0, 0}, std::nullopt},
      {{0, 72, 0, 0}, std::nullopt},    // Up
      {{0, 73, 0, 0}, std::nullopt},    // PgUp
      {{'6', 77, 0, 0}, std::nullopt},  // the keypad's 6, Right's place
  };
  for (const Case& c : cases) {
    EXPECT_EQ(playbackActionFor(c.key), c.action) << "key " << int(c.key.code) << "/" << int(c.key.scan);
  }
}

TEST(PlaybackControls, TheSpeedDoublesAndHalvesBetweenOneAndSixteen) {
  PlaybackControls controls({});
  const int faster[] = {2, 4, 8, 16, 16};
  for (const int speed : faster) {
    controls.press(kPlus, 0, 0);
    EXPECT_EQ(controls.speed(), speed);
  }
  controls.press(kMinus, 0, 0);
  controls.press(kLeft, 0, 0);
  EXPECT_EQ(controls.speed(), 4);
  for (int i = 0; i < 4; ++i) controls.press(kMinus, 0, 0);
  EXPECT_EQ(controls.speed(), 1);
  controls.press(kRight, 0, 0);
  EXPECT_EQ(controls.speed(), 2);
}

TEST(PlaybackControls, PausedTheGameStandsStillButForOneFrameAStep) {
  PlaybackControls controls({});
  EXPECT_FALSE(controls.holding(0, 10));
  controls.press(kStop, 0, 10);  // no step while playing
  controls.press(kSpace, 0, 10);
  EXPECT_TRUE(controls.paused());
  EXPECT_TRUE(controls.holding(0, 10));
  controls.press(kStop, 5 * ms, 10);
  EXPECT_FALSE(controls.holding(6 * ms, 10));  // the frame under way runs on
  EXPECT_TRUE(controls.holding(7 * ms, 11));   // and the next one waits
  EXPECT_TRUE(controls.holding(8 * ms, 11));
  // Outside play a step is a timer tick.
  controls.press(kStop, 100 * ms, 11);
  EXPECT_FALSE(controls.holding(140 * ms, 11));
  EXPECT_TRUE(controls.holding(160 * ms, 11));
  controls.press(kSpace, 160 * ms, 11);
  EXPECT_FALSE(controls.holding(160 * ms, 11));
}

TEST(PlaybackControls, NextHoleSkipsToTheStartOfTheHoleAfterNow) {
  PlaybackControls controls({10 * kSecond, 40 * kSecond});
  EXPECT_EQ(controls.holeAt(5 * kSecond), 0);
  controls.press(kNext, 5 * kSecond, 0);
  EXPECT_EQ(controls.skipTo(), 10 * kSecond);
  controls.skipDone();
  controls.press(kNext, 10 * kSecond, 0);
  EXPECT_EQ(controls.skipTo(), 40 * kSecond);
  EXPECT_EQ(controls.holeAt(39 * kSecond), 1);
  controls.skipDone();
  controls.press(kNext, 41 * kSecond, 0);  // the last hole has no next
  EXPECT_EQ(controls.skipTo(), std::nullopt);
  EXPECT_EQ(controls.holeAt(41 * kSecond), 2);
}

TEST(PlaybackControls, TheStatusShowsTimeHoleSpeedAndPause) {
  PlaybackControls controls({10 * kSecond});
  EXPECT_EQ(controls.status(5 * kSecond), "0:00:05 - 1x");
  controls.press(kPlus, 0, 0);
  EXPECT_EQ(controls.status(3725 * kSecond), "1:02:05 - hole 1 - 2x");
  controls.press(kSpace, 0, 0);
  EXPECT_EQ(controls.status(11 * kSecond), "0:00:11 - hole 1 - paused (Space goes on, . steps)");
  EXPECT_EQ(controls.status(12 * kSecond, true), "0:00:12 - hole 1 - the recording has ended");
  PlaybackControls skipping({10 * kSecond});
  skipping.press(kNext, 0, 0);
  EXPECT_EQ(skipping.status(3 * kSecond), "0:00:03 - to the next hole");
}

TEST(PlaybackPacer, AtSixteenTimesEmulatedTimeRunsSixteenTimesTheWallClock) {
  Pacer pacer(1000 * ms, 0);
  pacer.setRate(1000 * ms, 0, 16);
  EXPECT_EQ(pacer.wallFor(1600 * ms), 1100 * ms);
  EXPECT_EQ(pacer.emulatedAt(1010 * ms), 160 * ms);
  EXPECT_EQ(pacer.sleepBefore(1000 * ms, 160 * ms), 10 * ms);
  // A key wait of 10 ms of wall time moves 160 ms of emulated time, not a stall.
  EXPECT_EQ(pacer.follow(1010 * ms, 0, 10 * ms), 160 * ms);
}

}  // namespace
}  // namespace quib
