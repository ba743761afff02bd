/*
 * Drives the flow functions of a course one at a time, from the first hole's set-up to the
 * question about another game, and checks the next state they return, the screen, the tones and
 * the clock fields. Play itself is never run: a test moves the emulated time on and sets
 * `lastClockReading` as a played hole would leave it. Keys must be queued before the call that
 * waits for them. A wait with none left throws `RunOut`, which several tests use to stop at a
 * prompt while it is still on the screen.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/course_end.h"
#include "flow/hole_sequence.h"
#include "flow/maze_order.h"
#include "flow/sprite_images.h"
#include "flow/startup.h"
#include "host/pc.h"
#include "host/time.h"
#include "mazes/maze.h"
#include "state/game.h"
#include "support/game_files.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::playText;
using testing::readBytes;
using testing::TestMachine;
using testing::TestPlatform;

constexpr Nanos kMinute = 60 * kSecond;

// A game just past its restart entry: the maze order drawn, the images
// loaded, the play screen up, no snow suppression.
void setUpGame(Game& game) {
  game.pc.PLAYSCREEN();
  game.state.snowFlag = -1;
  // Marks the course as not yet begun. The first hole's set-up takes the start time of the course
  // and moves the marker to 2, the value that tests of later holes set by hand.
  game.state.firstHoleMarker = 1;
  loadSpriteImages(game.state);
  drawMazeOrder(game);
}

class Course : public ::testing::Test {
 protected:
  Course() { setUpGame(game); }

  // A key that the game finds after waiting `wait` for it.
  void pressAfter(Nanos wait, char key = 'x') { m.platform.press(key, m.pc.now() + wait); }

  std::vector<int> toneHertz() const {
    std::vector<int> hertz;
    for (const Tone& t : m.platform.tones) hertz.push_back(t.hertz);
    return hertz;
  }

  std::string row(int r, int column, int length, int foreground, int background) const {
    return playText(m.pc, r, column, length, foreground, background);
  }

  // The order of these members matters: `game` is built on the machine's `pc`, and `state` refers
  // into `game`, so assigning to `state` changes the game itself.
  TestMachine m;
  Game game{m.pc};
  GameState& state = game.state;
};

// ---------------------------------------------------------------------------
// First-hole set-up

TEST_F(Course, TheFirstHoleIsTheFirstMazeOfTheOrderWithItsStartPositions) {
  m.platform.press('2');  // the special option menu: all twelve mazes
  EXPECT_EQ(firstHoleSetUp(game), Flow::HoleSetUp);
  // One past the last hole: twelve holes end at index 13, six at index 7.
  EXPECT_EQ(state.endOfCourseIndex, 13);
  EXPECT_EQ(state.holeIndex, 1);
  // The order is used from slot 1, so a hole's index is also its slot.
  EXPECT_EQ(state.mazeNumber, state.mazeOrder[1]);

  // Draws the same maze on a second machine, to learn its start positions from `DRAWMAZE` itself
  // and not from numbers copied into the test.
  TestMachine other;
  Game drawn(other.pc);
  MazeStart start;
  DRAWMAZE(other.pc, drawn.windows, state.mazeNumber, -1, start);
  EXPECT_EQ(state.pusher, start.pusher);
  EXPECT_EQ(state.ball, start.ball);
  EXPECT_EQ(state.hole, start.hole);
  EXPECT_EQ(state.holeReferenceTime, m.pc.READCLOCK());
}

TEST(CourseLength, SixHolesOrTwelveEachADifferentMaze) {
  struct Case {
    char choice;
    int holes;
  };
  for (const Case c : {Case{'1', 6}, Case{'2', 12}}) {
    TestMachine m;
    Game game(m.pc);
    std::vector<std::string> messages;
    // Reads the message while the game is waiting for the key. By the time `holeEnd` returns, the
    // next maze has replaced it.
    m.platform.onKeyWait = [&](const Pc& pc) {
      const std::string message = playText(pc, 11, 10, 22, 3, 2);
      if (message.find("COMPLETE") != std::string::npos) messages.push_back(message);
    };
    setUpGame(game);
    game.state.soundFlag = 1;
    m.platform.press(c.choice);
    Flow next = firstHoleSetUp(game);
    std::vector<std::int16_t> played;
    while (next == Flow::HoleSetUp) {
      m.platform.press('x', m.pc.now() + kSecond);
      ASSERT_EQ(holeSetUp(game), Flow::Play);
      played.push_back(game.state.mazeNumber);
      // Stands in for a minute of play: the time moves on, and the clock is read as the end of the
      // hole expects to find it.
      m.pc.advanceTo(m.pc.now() + kMinute);
      game.state.lastClockReading = m.pc.READCLOCK();
      m.platform.press('x', m.pc.now() + kMinute);
      next = holeEnd(game);
    }
    EXPECT_EQ(next, Flow::CourseEnd);
    // The last hole goes to the course end without a prompt, so its key is still queued.
    m.platform.queued.clear();  // the key meant for a seventh or thirteenth prompt

    std::vector<std::string> expected;
    // Stops before the last hole, which shows no such message: five messages for six holes, eleven
    // for twelve.
    for (int hole = 1; hole < c.holes; ++hole) {
      // Cut to the 22 columns that were read from the screen, so that one-digit and two-digit hole
      // numbers both compare whole.
      expected.push_back((" HOLE: " + std::to_string(hole) + " IS COMPLETE          ").substr(0, 22));
    }
    EXPECT_EQ(messages, expected);
    ASSERT_EQ(played.size(), static_cast<std::size_t>(c.holes));
    // A set drops repeats, so equal sizes mean that no maze came twice.
    EXPECT_EQ(std::set<std::int16_t>(played.begin(), played.end()).size(), played.size()) << "a maze came twice";
    for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], game.state.mazeOrder[i + 1]);
    EXPECT_EQ(game.state.holeNumber, c.holes);
    EXPECT_EQ(game.state.endOfCourseIndex, c.holes + 1);
  }
}

// ---------------------------------------------------------------------------
// Hole set-up

TEST_F(Course, TheHoleWaitsForAKeyWithThePromptOnTheStatusRow) {
  state.holeIndex = 1;
  // No key is queued, so the wait throws and leaves the prompt up for the next check.
  EXPECT_THROW(holeSetUp(game), TestPlatform::RunOut);
  EXPECT_EQ(row(24, 10, 22, 3, 0), "Press Any Key to Begin");
}

TEST_F(Course, AKeyTypedWhileTheMazeWasDrawnStartsTheHoleAtOnce) {
  state.holeIndex = 1;
  // Put straight into the buffer, as if typed before the wait began. Hole set-up accepts such a
  // key, unlike the hole end, which throws away what was typed earlier.
  m.pc.keyBuffer().push(KeyPress{'k', 0, 0});
  const Nanos before = m.pc.now();
  EXPECT_EQ(holeSetUp(game), Flow::Play);
  EXPECT_LT(m.pc.now() - before, kSecond);
  EXPECT_TRUE(m.pc.keyBuffer().empty());
}

TEST_F(Course, TheHoleShowsItsNumberAndItsSpritesAndStartsItsClock) {
  state.holeIndex = 1;
  // The three places are far enough apart that the 8 by 8 images can't cover one another, which
  // the pixel comparison below needs.
  state.ball = {100, 60};
  state.hole = {200, 120};
  state.pusher = {40, 30};
  state.holeReferenceTime = m.pc.READCLOCK();
  pressAfter(kMinute);
  ASSERT_EQ(holeSetUp(game), Flow::Play);

  EXPECT_EQ(state.holeNumber, 1);
  EXPECT_EQ(row(24, 16, 7, 2, 0), "HOLE: 1");
  EXPECT_EQ(row(24, 27, 11, 3, 0), std::string(11, ' ')) << "no total on the first hole";
  // True only if all 64 pixels match the image, so anything drawn over a sprite would show as
  // well.
  const auto shows = [&](const Point& at, const Sprite& image) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (m.pc.GETPIXEL(static_cast<std::int16_t>(at.x + x), static_cast<std::int16_t>(at.y + y)) !=
            image.pixel(x, y))
          return false;
    return true;
  };
  EXPECT_TRUE(shows(state.ball, state.ballImage));
  EXPECT_TRUE(shows(state.hole, state.holeImage));
  EXPECT_TRUE(shows(state.pusher, state.pusherImage));
  EXPECT_EQ(state.pusherStart, state.pusher);

  // The minute waited for the key is not on the clock.
  EXPECT_EQ(state.holeStartTime, state.holeReferenceTime);
  EXPECT_EQ(state.courseStartTime, state.holeReferenceTime);
  EXPECT_EQ(state.firstHoleMarker, 2);
}

TEST_F(Course, TheFirstFrameTakesARandomStartKey) {
  std::set<std::string> seen;
  for (int second = 0; second < 60; ++second) {
    TestMachine machine(9 * 3600 * kSecond + second * kSecond);
    Game g(machine.pc);
    machine.pc.PLAYSCREEN();
    g.state.snowFlag = -1;
    g.state.holeIndex = 1;
    // Not one of the four start keys, so a key that the set-up failed to replace would be noticed.
    g.state.key = "Q";
    machine.platform.press('x');
    ASSERT_EQ(holeSetUp(g), Flow::Play);
    // Checked before the search, because an empty text would be found in any string and pass.
    ASSERT_EQ(g.state.startKey.size(), 1u);
    ASSERT_NE(std::string("EDSF").find(g.state.startKey), std::string::npos) << g.state.startKey;
    EXPECT_EQ(g.state.key, g.state.startKey) << "the first frame must take the start key";
    seen.insert(g.state.startKey);
  }
  EXPECT_EQ(seen.size(), 4u) << "every direction should come up";
}

// Which key each second of the minute starts the pusher with, from the first
// state of the generator: the draw of 4 after a reseed with the seconds gives
// E, D, S or F for 0, 1, 2 or 3.
TEST_F(Course, TheStartKeyOfEverySecondOfTheMinute) {
  // Indexed by the second: second 0 gives F, second 2 gives E, second 4 gives D and second 8 gives
  // S.
  const std::string kStartKeys = "FFEEDDDDSESESESEFEDSFEDSFEDSFEDSESDFSEFDESDFSEFDESDFSEFDESDF";
  ASSERT_EQ(kStartKeys.size(), 60u);
  for (int second = 0; second < 60; ++second) {
    // The machine starts at the same time in each round, so the seconds written into the reference
    // time are the only thing that changes between the draws.
    TestMachine machine(9 * 3600 * kSecond);
    Game g(machine.pc);
    machine.pc.PLAYSCREEN();
    g.state.snowFlag = -1;
    g.state.holeIndex = 1;
    // A zero is put before one-digit seconds, so 7 becomes "09:00:07".
    g.state.holeReferenceTime = (second < 10 ? "09:00:0" : "09:00:") + std::to_string(second);
    machine.platform.press('x');
    ASSERT_EQ(holeSetUp(g), Flow::Play);
    EXPECT_EQ(g.state.startKey, std::string(1, kStartKeys[static_cast<std::size_t>(second)])) << "second " << second;
  }
}

TEST_F(Course, LaterHolesShowTheTotalSoFarOrThatThereIsNone) {
  state.holeIndex = 2;
  state.firstHoleMarker = 2;
  state.courseTotal = "00:03:07";
  state.holeReferenceTime = m.pc.READCLOCK();
  pressAfter(kSecond);
  holeSetUp(game);
  // The hours are left out: "00:03:07" appears as 03:07.
  EXPECT_EQ(row(24, 27, 11, 3, 0), "TOTAL:03:07");

  // The total from before is still in the state; the forfeit alone must keep it off the screen.
  state.forfeitFlag = 1;
  pressAfter(kSecond);
  holeSetUp(game);
  EXPECT_EQ(row(24, 25, 15, 3, 0), " NO TOTAL TIME ");
}

TEST_F(Course, MazesFourAndFiveStartTheirAnimationsAfresh) {
  for (std::int16_t maze : {4, 5}) {
    // Puts the wanted maze in the slot of hole 1, whatever order was drawn for the game.
    state.mazeOrder[1] = maze;
    state.holeIndex = 1;
    // Both start at 0, so a value found afterwards came from this set-up, and the one that belongs
    // to the other maze must stay at 0.
    state.maze4Angle = 0;
    state.maze5Phase = 0;
    pressAfter(kSecond);
    holeSetUp(game);
    EXPECT_EQ(state.maze4Angle, maze == 4 ? 13 : 0);
    EXPECT_EQ(state.maze5Phase, maze == 5 ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// Time-limit end and hole end

TEST_F(Course, TheTimeLimitEndSweepsDownThenShowsItsMessageForThreeSeconds) {
  // 0 means that the sounds are on; 1 turns them off.
  state.soundFlag = 0;
  const Nanos start = m.pc.now();
  // The sweep takes 46 ticks, about 2.5 seconds, so a key at 3 seconds arrives after it, during
  // the message.
  pressAfter(3 * kSecond);  // typed while the message is up: thrown away
  EXPECT_EQ(timeLimitEnd(game), Flow::HoleEnd);

  std::vector<int> falling;
  // From 1000 down to 100 in steps of 20 makes 46 tones.
  for (int hertz = 1000; hertz >= 100; hertz -= 20) falling.push_back(hertz);
  EXPECT_EQ(toneHertz(), falling);
  ASSERT_EQ(m.platform.tones.size(), 46u);
  for (std::size_t i = 0; i < m.platform.tones.size(); ++i) {
    EXPECT_EQ(m.platform.tones[i].length, ticksToNanos(0.2));
    if (i > 0) {
      // One tone starts on each tick and sounds for a fifth of it, so the ticks and not the
      // lengths of the tones set the pace.
      EXPECT_EQ(tickIndex(m.platform.tones[i].start) - tickIndex(m.platform.tones[i - 1].start), 1);
    }
  }
  EXPECT_EQ(row(11, 10, 20, 3, 2), " TIME LIMIT EXPIRED ");
  EXPECT_EQ(row(9, 7, 1, 0, 2), "\xDA") << "the hole-end window's corner";
  EXPECT_EQ(row(15, 33, 1, 0, 2), "\xD9");
  // The message is timed from the tick after the last tone's, so the sweep is not counted in its
  // three seconds.
  const Nanos message = m.pc.now() - tickBoundary(tickIndex(m.platform.tones.back().start) + 1);
  EXPECT_GE(message, 2900 * kMillisecond);
  EXPECT_LE(message, 3000 * kMillisecond);
  // The key has left the queue and is not in the buffer either, so it can't answer the next
  // prompt.
  EXPECT_TRUE(m.pc.keyBuffer().empty());
  EXPECT_TRUE(m.platform.queued.empty());
  EXPECT_GT(m.pc.now() - start, 5 * kSecond);
}

// With the sounds off a second stands in for the sweep; a sound flag of
// neither 0 nor 1 gets neither the sweep nor that second: only the message's
// three seconds.
TEST_F(Course, WithoutTheSweepTheTimeLimitEndWaitsASecondOrNothingBeforeTheMessage) {
  struct Case {
    std::int16_t soundFlag;
    Nanos shortest, longest;
  };
  // With flag 1 the second and the message make about four seconds, with flag 2 the message alone
  // about three. Each may fall short by up to a tenth of a second.
  for (const Case c :
       {Case{1, 3900 * kMillisecond, 4000 * kMillisecond}, Case{2, 2900 * kMillisecond, 3000 * kMillisecond}}) {
    SCOPED_TRACE(::testing::Message() << "sound flag " << c.soundFlag);
    TestMachine machine;
    Game g(machine.pc);
    setUpGame(g);
    g.state.soundFlag = c.soundFlag;
    const Nanos start = machine.pc.now();
    timeLimitEnd(g);
    EXPECT_TRUE(machine.platform.tones.empty());
    EXPECT_GE(machine.pc.now() - start, c.shortest);
    EXPECT_LE(machine.pc.now() - start, c.longest);
  }
}

TEST_F(Course, TheHoleEndSweepsUpAndWaitsForAFreshKey) {
  state.soundFlag = 0;
  state.holeIndex = 1;
  state.courseStartTime = "12:00:00";
  state.lastClockReading = "12:04:10";
  m.platform.press('x');  // typed during play: flushed before the prompt
  // The key typed earlier has been thrown away, so the prompt finds none and the wait throws. All
  // that is checked below was therefore done before the wait.
  EXPECT_THROW(holeEnd(game), TestPlatform::RunOut);

  std::vector<int> rising;
  // From 100 up to 800 in steps of 20, which makes 36 tones.
  for (int hertz = 100; hertz <= 800; hertz += 20) rising.push_back(hertz);
  EXPECT_EQ(toneHertz(), rising);
  for (const Tone& t : m.platform.tones) EXPECT_EQ(t.length, ticksToNanos(0.3));
  EXPECT_EQ(row(11, 10, 21, 3, 2), " HOLE: 1 IS COMPLETE ");
  EXPECT_EQ(row(13, 10, 22, 3, 2), "  < PRESS ANY KEY >   ");
  EXPECT_EQ(row(9, 7, 1, 0, 2), "\xDA");
  EXPECT_EQ(state.holeIndex, 2);
  EXPECT_EQ(state.endOfCourseIndex, 7);
  // The next hole counts from the last clock reading of this one, which is why the time spent at
  // the prompt is not added.
  EXPECT_EQ(state.holeReferenceTime, "12:04:10");
  // The last reading less the start of the course: 12:04:10 - 12:00:00.
  EXPECT_EQ(state.courseTotal, "00:04:10");
}

TEST_F(Course, AfterTheKeyTheNextMazeIsDrawnOnAClearScreen) {
  state.soundFlag = 1;
  state.holeIndex = 1;
  state.lastClockReading = m.pc.READCLOCK();
  pressAfter(kMinute);
  EXPECT_EQ(holeEnd(game), Flow::HoleSetUp);
  EXPECT_TRUE(m.platform.tones.empty());
  EXPECT_EQ(state.mazeNumber, state.mazeOrder[2]);
  EXPECT_EQ(row(11, 10, 21, 3, 2).find("COMPLETE"), std::string::npos);

  TestMachine other;
  Game drawn(other.pc);
  // Needed here because the whole screen memory is compared below, not only the start positions.
  other.pc.PLAYSCREEN();
  MazeStart start;
  DRAWMAZE(other.pc, drawn.windows, state.mazeOrder[2], -1, start);
  EXPECT_EQ(state.ball, start.ball);
  // Equal memory means that nothing of the hole-end window is left under or beside the new maze.
  EXPECT_EQ(m.pc.playMemory().memory(), other.pc.playMemory().memory());
}

TEST_F(Course, TheLastHoleLeadsStraightToTheCourseEnd) {
  state.soundFlag = 1;
  state.endOfCourseIndex = 13;
  state.holeIndex = 12;
  state.lastClockReading = m.pc.READCLOCK();
  // No key is queued, so returning without `RunOut` shows that the last hole asks for none.
  EXPECT_EQ(holeEnd(game), Flow::CourseEnd);
  EXPECT_EQ(state.holeIndex, 13);
  EXPECT_EQ(state.mazeNumber, 0) << "slot 13 is empty";
}

// ---------------------------------------------------------------------------
// The clock scheme

// Two holes of the same play time, with a minute's wait at every prompt.
TEST_F(Course, WaitsAtThePromptsAddNothingAndAnExpiredHoleAddsEightMinutes) {
  struct Case {
    Nanos playTime;
    bool expired;
    const char* total;
  };
  // Two holes of 2:05 make 4:10 and two of 8:00 make 16:00. The four waits of a minute would show
  // at once if any were counted.
  for (const Case c : {Case{2 * kMinute + 5 * kSecond, false, "00:04:10"}, Case{8 * kMinute, true, "00:16:00"}}) {
    TestMachine machine;
    Game g(machine.pc);
    setUpGame(g);
    machine.platform.press('1');
    Flow next = firstHoleSetUp(g);
    for (int hole = 1; hole <= 2; ++hole) {
      ASSERT_EQ(next, Flow::HoleSetUp);
      machine.platform.press('x', machine.pc.now() + kMinute);  // "Press Any Key to Begin"
      ASSERT_EQ(holeSetUp(g), Flow::Play);
      machine.pc.advanceTo(machine.pc.now() + c.playTime);
      // Read before the time-limit end, so that its sweep and message add nothing to the expired
      // hole.
      g.state.lastClockReading = machine.pc.READCLOCK();
      if (c.expired) {
        ASSERT_EQ(timeLimitEnd(g), Flow::HoleEnd);
      }
      machine.platform.press('x', machine.pc.now() + kMinute);  // "  < PRESS ANY KEY >   "
      next = holeEnd(g);
    }
    EXPECT_EQ(g.state.courseTotal, c.total);
  }
}

// ---------------------------------------------------------------------------
// Course end and the another-game prompt

TEST_F(Course, ACourseWithoutForfeitShowsItsTotalAndEntersTheBestScores) {
  state.courseTotal = "01:05:30";
  state.endOfCourseIndex = 7;
  // Left over from an earlier entry; the initials typed now must replace them.
  state.initials = "QQ";
  // The emulated time stands still while the keys are queued, so all three are due at the same
  // moment.
  for (char c : std::string("abc")) pressAfter(kMinute, c);
  EXPECT_EQ(courseEnd(game), Flow::AnotherGamePrompt);
  EXPECT_EQ(row(4, 6, 15, 3, 2), " GAME COMPLETE ");
  EXPECT_EQ(row(7, 6, 27, 0, 2), " TOTAL TIME FOR COURSE WAS ");
  EXPECT_EQ(row(10, 16, 7, 3, 2), "1:05:30");
  EXPECT_EQ(row(2, 3, 1, 1, 2), "\xC9") << "the course-end window's corner";
  EXPECT_EQ(row(22, 38, 1, 1, 2), "\xBC");
  // The total loses its leading zero in the state too, not just on the screen, and goes into the
  // file in that form.
  EXPECT_EQ(state.courseTotal, "1:05:30");
  EXPECT_EQ(state.initials, "ABC");
  // Initials, total and number of holes: the 6 is the end index 7 less one.
  EXPECT_EQ(readBytes(m.directory / "QUIBROLL.DAT").substr(0, 17), "ABC,1:05:30, 6 \r\n");
}

TEST_F(Course, AForfeitedCourseShowsTheBestScoresButNoTotal) {
  state.courseTotal = "00:20:00";
  state.forfeitFlag = 1;
  state.endOfCourseIndex = 7;
  // No keys are queued, so the test would throw if a forfeited course asked for initials.
  EXPECT_EQ(courseEnd(game), Flow::AnotherGamePrompt);
  EXPECT_EQ(row(4, 6, 15, 3, 2), " GAME COMPLETE ");
  EXPECT_EQ(row(13, 8, 14, 0, 2), " BEST SCORES: ");
  EXPECT_EQ(row(7, 6, 27, 0, 2).find("TOTAL"), std::string::npos);
  EXPECT_EQ(row(10, 16, 7, 3, 2).find("0:20"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(m.directory / "QUIBROLL.DAT"));
}

TEST_F(Course, AnotherGameTakesYOrNInEitherCase) {
  struct Case {
    const char* keys;
    Flow next;
  };
  for (const Case c : {Case{"y", Flow::RestartEntry}, Case{"Y", Flow::RestartEntry}, Case{"n", Flow::ExitScreen},
                       Case{"N", Flow::ExitScreen}, Case{"x1 n", Flow::ExitScreen}, Case{"\rZy", Flow::RestartEntry}}) {
    // The rounds share one game, so each starts from a fresh state and then sets the two fields
    // whose fate is checked.
    state = GameState{};
    state.holeIndex = 7;
    state.qualifiesFlag = 1;
    m.platform.pressAll(c.keys);
    EXPECT_EQ(anotherGamePrompt(game), c.next) << c.keys;
    // The refused keys before the answer must be used up as well: "x1 n" takes four keys.
    EXPECT_TRUE(m.platform.queued.empty()) << c.keys;
    EXPECT_EQ(state.qualifiesFlag, 0);
    // Y resets the state, which clears the index and then sets the restart marker. N leaves the
    // index at 7.
    EXPECT_EQ(state.holeIndex, c.next == Flow::RestartEntry ? 0 : 7) << "only Y begins a new game";
    EXPECT_EQ(state.restartMarker, c.next == Flow::RestartEntry ? 1 : 0);
  }
}

TEST_F(Course, AnyOtherKeyPutsThePromptUpAgain) {
  m.platform.pressAll("q");
  EXPECT_THROW(anotherGamePrompt(game), TestPlatform::RunOut);
  EXPECT_EQ(row(24, 10, 22, 2, 0), " ANOTHER GAME ? <Y/N> ");
  // The file is part of starting another game, so a key that is no answer must not create it.
  EXPECT_FALSE(std::filesystem::exists(m.directory / "TEMPQUIB.DAT"));
}

TEST_F(Course, AnotherGameCarriesTheSoundFlagAcross) {
  // With 1 first, the reset to 0 below is a real change, and the second round must then replace
  // the 1 left in the file.
  for (std::int16_t sound : {1, 0}) {
    state.soundFlag = sound;
    m.platform.press('y');
    ASSERT_EQ(anotherGamePrompt(game), Flow::RestartEntry);
    EXPECT_EQ(readBytes(m.directory / "TEMPQUIB.DAT"), sound == 1 ? " 1 \r\n" : " 0 \r\n");
    EXPECT_EQ(state.soundFlag, 0) << "the state is reset";
    // The flag can come back only through the file, since the state no longer holds it.
    ASSERT_EQ(restartEntry(game), Flow::FirstHoleSetUp);
    EXPECT_EQ(state.soundFlag, sound);
  }
}

}  // namespace
}  // namespace quib
