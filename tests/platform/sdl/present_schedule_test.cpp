#include "platform/sdl/present_schedule.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;
// The game's frame of play: 70.2 frames a second.
constexpr Nanos kGameFrame = 14'245'000;

struct Picture {
  Nanos at;          // when the window showed it
  int frames;        // game frames drawn since the picture before
  Nanos firstDrawn;  // the earliest of them
};

// The window's loop with the clock in our hands: the game draws a frame every
// `frame` ns from `start` on, and the window shows a picture when the schedule
// says, `late` ns after it (the time it takes to wake and paint).
std::vector<Picture> play(PresentSchedule& schedule, Nanos start, Nanos frame, Nanos length, Nanos late = 0) {
  std::vector<Picture> pictures;
  Nanos next = start;
  int frames = 0;
  Nanos firstDrawn = 0;
  while (next < start + length) {
    const std::optional<Nanos> due = schedule.due();
    if (due && *due + late <= next) {
      schedule.shown(*due + late);
      pictures.push_back({*due + late, frames, firstDrawn});
      frames = 0;
      continue;
    }
    if (frames == 0) firstDrawn = next;
    ++frames;
    schedule.drawn(next);
    next += frame;
  }
  return pictures;
}

TEST(PresentSchedule, ShowsEveryChangeAtTheFirstRefreshAfterItWasDrawn) {
  struct Case {
    int millihertz;
    int picturesPerSecond;  // in 10 s, to within one
    int mostFramesAPicture;
    int picturesWithTwoFrames;  // in 10 s, to within two
  };
  // 70 frames on 60 refreshes: 10 of each 60 pictures carry two steps of the
  // pusher. On 75 Hz and faster every frame is a picture of its own.
  for (const Case c :
       {Case{60'000, 60, 2, 102}, Case{50'000, 50, 2, 202}, Case{75'000, 70, 1, 0}, Case{144'000, 70, 1, 0}}) {
    SCOPED_TRACE(c.millihertz);
    const Nanos start = 3'000 * ms + 123;
    PresentSchedule schedule(start, c.millihertz, false, PresentSchedule::Mode::Refresh);
    const Nanos period = schedule.period();
    const std::vector<Picture> pictures = play(schedule, start + 5 * ms, kGameFrame, 10 * kSecond);
    EXPECT_NEAR(static_cast<int>(pictures.size()), 10 * c.picturesPerSecond, 10);
    int two = 0;
    Nanos waited = 0;
    // The first picture is shown at once; the others on the refreshes.
    EXPECT_EQ(pictures.front().at, pictures.front().firstDrawn);
    for (const Picture& p : pictures) {
      if (&p == &pictures.front()) continue;
      // On the refresh, to the nanosecond: refresh k is start + k / rate.
      EXPECT_EQ(schedule.refreshAtOrAfter(p.at), p.at);
      // Shown at the first refresh at or after it was drawn.
      EXPECT_GE(p.at, p.firstDrawn);
      EXPECT_LT(p.at - p.firstDrawn, period);
      EXPECT_LE(p.frames, c.mostFramesAPicture);
      two += p.frames == 2 ? 1 : 0;
      waited += p.at - p.firstDrawn;
    }
    EXPECT_NEAR(two, c.picturesWithTwoFrames, 2);
    // About half a refresh on average.
    const Nanos average = waited / static_cast<Nanos>(pictures.size());
    EXPECT_GT(average, period / 4);
    EXPECT_LT(average, 3 * period / 4);
    // The window keeps the same account of it.
    EXPECT_EQ(schedule.waits().pictures, static_cast<std::int64_t>(pictures.size()));
    EXPECT_EQ(schedule.waits().total, waited);
    EXPECT_LT(schedule.waits().longest, period);
    // From the last frame of each picture the wait is shorter, and for a
    // picture of one frame the same.
    if (c.mostFramesAPicture == 1) {
      EXPECT_EQ(schedule.waits().totalFromLast, waited);
    } else {
      EXPECT_LT(schedule.waits().totalFromLast, waited);
    }
  }
}

TEST(PresentSchedule, NeverDriftsHoweverLateThePicturesAreShown) {
  const Nanos start = 0;
  PresentSchedule schedule(start, 60'000, false, PresentSchedule::Mode::Refresh);
  // Each picture shown 3 ms after its refresh for an hour: a schedule that
  // counted a period from each picture shown would have slipped by 3 ms a
  // picture, 10 minutes in all.
  const std::vector<Picture> pictures = play(schedule, start, kGameFrame, 3600 * kSecond, 3 * ms);
  ASSERT_GT(pictures.size(), 3600u * 50);
  for (const Picture& p : {pictures[1], pictures[pictures.size() / 2], pictures.back()}) {
    EXPECT_EQ(schedule.refreshAtOrAfter(p.at - 3 * ms), p.at - 3 * ms);
  }
  // Refresh 216,000 falls exactly an hour after the start, to the nanosecond.
  EXPECT_EQ(schedule.refreshAtOrAfter(3600 * kSecond - 1), 3600 * kSecond);
  EXPECT_EQ(schedule.refreshAtOrAfter(3600 * kSecond + 1), 3600 * kSecond + 16'666'666);
}

TEST(PresentSchedule, ASecondPictureInOneRefreshWaitsForTheNext) {
  PresentSchedule schedule(0, 60'000, false, PresentSchedule::Mode::Refresh);
  EXPECT_FALSE(schedule.due());
  schedule.drawn(0);  // on a refresh: shown at once
  EXPECT_EQ(schedule.due(), 0);
  schedule.shown(0);
  EXPECT_FALSE(schedule.due());
  schedule.drawn(1 * ms);
  schedule.drawn(10 * ms);  // the earliest drawing counts
  EXPECT_EQ(schedule.due(), 16'666'666);
  schedule.shown(16'666'666);
  schedule.drawn(16'666'666);  // drawn at the refresh just given: the next one
  EXPECT_EQ(schedule.due(), 33'333'333);
  // Nothing new after all: nothing waits, and the refresh is still free.
  schedule.unchanged();
  EXPECT_FALSE(schedule.due());
  schedule.drawn(20 * ms);
  EXPECT_EQ(schedule.due(), 33'333'333);
}

TEST(PresentSchedule, APictureShownLateLeavesTheNextItsOwnRefresh) {
  PresentSchedule schedule(0, 60'000, false, PresentSchedule::Mode::Refresh);
  schedule.drawn(0);
  schedule.shown(0);
  schedule.drawn(1 * ms);
  ASSERT_EQ(schedule.due(), 16'666'666);
  // The machine was busy: shown only at 60 ms, after refresh 3 (50 ms).
  schedule.shown(60 * ms);
  schedule.drawn(61 * ms);
  EXPECT_EQ(schedule.due(), 66'666'666);
}

TEST(PresentSchedule, EveryFrameShowsEachPictureAtOnce) {
  PresentSchedule schedule(0, 60'000, false, PresentSchedule::Mode::EveryFrame);
  const std::vector<Picture> pictures = play(schedule, 0, kGameFrame, 10 * kSecond);
  EXPECT_NEAR(static_cast<int>(pictures.size()), 702, 1);
  for (const Picture& p : pictures) {
    EXPECT_EQ(p.frames, 1);
    EXPECT_EQ(p.at, p.firstDrawn);
  }
}

TEST(PresentSchedule, AVsyncedPresentIsGivenThePictureJustBeforeTheRefresh) {
  constexpr Nanos margin = PresentSchedule::kVsyncMargin;
  PresentSchedule schedule(0, 60'000, true, PresentSchedule::Mode::Refresh);
  // The first picture at once, then each shortly before its refresh.
  schedule.drawn(1 * ms);
  EXPECT_EQ(schedule.due(), 1 * ms);
  schedule.shown(1 * ms);
  schedule.drawn(5 * ms);
  EXPECT_EQ(schedule.due(), 16'666'666 - margin);
  // The schedule was out of step: the present waited for the display's
  // refresh, which came only at 31 ms. The refreshes follow that one.
  schedule.shown(31 * ms, 16'666'666 - margin);
  EXPECT_FALSE(schedule.due());
  schedule.drawn(32 * ms);
  EXPECT_EQ(schedule.due(), 31 * ms + 16'666'666 - margin);
  // A present that waited only a little was in step: the schedule stays.
  schedule.shown(31 * ms + 16'666'666 + 100'000, 31 * ms + 16'666'666 - margin);
  schedule.drawn(50 * ms);
  EXPECT_EQ(schedule.due(), 31 * ms + 33'333'333 - margin);
  schedule.unchanged();
  // Drawn too close to a refresh to make it: the next one.
  schedule.drawn(31 * ms + 50'000'000 - margin / 2);
  EXPECT_EQ(schedule.due(), 31 * ms + 66'666'666 - margin);
}

TEST(PresentSchedule, ARendererThatOnlySaysItWaitsStillShowsEveryRefresh) {
  PresentSchedule schedule(0, 60'000, true, PresentSchedule::Mode::Refresh);
  // Each present starts 0.3 ms late and returns at once.
  constexpr Nanos late = 300'000;
  const std::vector<Picture> pictures = play(schedule, 0, kGameFrame, 10 * kSecond, late);
  EXPECT_NEAR(static_cast<int>(pictures.size()), 600, 2);
  for (const Picture& p : pictures) {
    if (&p == &pictures.front()) continue;
    const Nanos refresh = p.at - late + PresentSchedule::kVsyncMargin;
    EXPECT_EQ(schedule.refreshAtOrAfter(refresh), refresh);
    // Drawn just as the picture before was given: the next refresh, one later.
    EXPECT_LE(p.at - late - p.firstDrawn, schedule.period());
  }
}

TEST(PresentSchedule, ANewRateStartsTheScheduleAgain) {
  PresentSchedule schedule(0, 60'000, false, PresentSchedule::Mode::Refresh);
  schedule.drawn(0);
  schedule.shown(0);
  schedule.setRate(100 * ms, 120'000);
  EXPECT_EQ(schedule.period(), 8'333'333);
  schedule.drawn(101 * ms);
  EXPECT_EQ(schedule.due(), 100 * ms + 8'333'333);
  EXPECT_EQ(refreshMillihertz(0), 60'000);
  EXPECT_EQ(refreshMillihertz(144), 144'000);
}

}  // namespace
}  // namespace quib
