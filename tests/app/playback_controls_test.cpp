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
  EXPECT_FALSE(controls.holding(1 * ms, 10));  // the frame under way runs on
  EXPECT_TRUE(controls.holding(2 * ms, 11));   // and the game stands still as the next begins
  EXPECT_TRUE(controls.holding(3 * ms, 11));
  controls.press(kStop, 5 * ms, 11);
  EXPECT_FALSE(controls.holding(6 * ms, 11));  // a step runs that frame
  EXPECT_TRUE(controls.holding(7 * ms, 12));   // and the next one waits
  EXPECT_TRUE(controls.holding(8 * ms, 12));
  // Outside play a step is a timer tick.
  controls.press(kStop, 100 * ms, 12);
  EXPECT_FALSE(controls.holding(140 * ms, 12));
  EXPECT_TRUE(controls.holding(160 * ms, 12));
  controls.press(kSpace, 160 * ms, 12);
  EXPECT_FALSE(controls.holding(160 * ms, 12));
  // So is the pause: the game stands still a tick after it.
  controls.press(kSpace, 200 * ms, 12);
  EXPECT_FALSE(controls.holding(240 * ms, 12));
  EXPECT_TRUE(controls.holding(260 * ms, 12));
}

// The play loop as a platform sees it: each frame looks once at its key
// poll, once when its delay is over (the frame has just begun, nothing of it
// drawn), then draws. With snow suppression on the drawing is paced, in
// parts with a look after each.
class PlayLoop {
 public:
  explicit PlayLoop(bool paced) : paced_(paced) {}

  int partsAFrame() const { return paced_ ? 3 : 1; }
  int place() const { return place_; }  // 0 the key poll, 1 the delay's end, 2 on after a paced part
  int drawn() const { return drawn_; }  // the parts drawn so far
  Nanos now() const { return now_; }
  std::int64_t frames() const { return frames_; }

  // The platform's look: held, or the game goes on to its next look.
  bool look(PlaybackControls& controls) { return controls.holding(now_, frames_); }
  void toNextLook() {
    if (place_ == 0) {
      ++frames_;
      now_ += 14 * ms;  // the frame delay of the default speed count
      place_ = 1;
      return;
    }
    ++drawn_;
    now_ += kMillisecond / 10;
    place_ = drawn_ % partsAFrame() == 0 ? 0 : 2;
  }
  // Goes on from look to look until the game is held; false when it never is.
  bool runUntilHeld(PlaybackControls& controls) {
    for (int looks = 0; looks < 100; ++looks) {
      toNextLook();
      if (look(controls)) return true;
    }
    return false;
  }

 private:
  bool paced_;
  int place_ = 0;
  int drawn_ = 0;
  Nanos now_ = 0;
  std::int64_t frames_ = 0;
};

TEST(PlaybackControls, EveryStepAfterAPauseDrawsOneWholeFrame) {
  struct Case {
    const char* pausedAt;
    bool paced;
    int place;  // where the game is when the pause key comes
  };
  const Case cases[] = {
      {"in the frame delay", false, 1},
      {"at the key poll", false, 0},
      {"in the frame delay, the drawing paced", true, 1},
      {"between two paced parts of the drawing", true, 2},
      {"at the key poll, the drawing paced", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pausedAt);
    PlaybackControls controls({});
    PlayLoop loop(c.paced);
    for (int i = 0; i < 10 || loop.place() != c.place; ++i) {
      ASSERT_FALSE(loop.look(controls));
      loop.toNextLook();
    }
    ASSERT_FALSE(loop.look(controls));
    controls.press(kSpace, loop.now(), loop.frames());
    ASSERT_TRUE(loop.runUntilHeld(controls));
    const int pausedWith = loop.drawn();
    // Held as a frame begins: the picture holds every part of the frames before it.
    EXPECT_EQ(pausedWith, (loop.frames() - 1) * loop.partsAFrame());
    for (int step = 1; step <= 5; ++step) {
      controls.press(kStop, loop.now(), loop.frames());
      ASSERT_FALSE(loop.look(controls));  // the platform looks again at once
      ASSERT_TRUE(loop.runUntilHeld(controls));
      EXPECT_EQ(loop.drawn() - pausedWith, step * loop.partsAFrame()) << "step " << step;
    }
  }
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
