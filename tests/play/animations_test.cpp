/*
 * Checks the moving parts of mazes 4, 5, 7, 8 and 12 (a ring, a barrier, bars, a gate, and a box
 * with a hole) by the pixels they leave as well as by the game state. A test puts a bench's state
 * just short of an event, then either calls the maze's change function directly or runs playFrame
 * until the event falls due. The screen is then compared with the same drawing calls made on a
 * separate TestMachine, or cell by cell with printedCell. Expected columns, angles and places
 * follow from the bench's clock second, so a different start time or an extra draw changes them.
 */
#include "play/animations.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mazes/maze.h"
#include "play/play_loop.h"
#include "play_bench.h"

namespace quib {
namespace {

using testing::cellPixels;
using testing::PlayBench;
using testing::printedCell;
using testing::TestMachine;

const std::string kBlock(1, '\xDB');
const std::string kHalfBlock(1, '\xDC');

// The draws below are those of the generator's first state after a reseed
// with the clock second of the bench, noon and `seconds`: the integer part
// of the random number times n.

Nanos noonPlus(int seconds) { return (12 * 3600 + seconds) * kSecond; }

// Both corners are included and pixels run row by row, so two results can be compared only if
// their rectangles have the same width and height.
std::vector<int> pixelsIn(const Pc& pc, int x0, int y0, int x1, int y1) {
  std::vector<int> pixels;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      pixels.push_back(pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
  }
  return pixels;
}

// ---- Maze 4 -----------------------------------------------------------

void drawRing(Pc& pc, int angleValue, int colour) {
  // Four radii from two centres one pixel apart make the thick ring. The angle is kept in
  // quarters: 13 starts the arc at 3.25 and 11 at 2.75. Passing colour 0 wipes the same pixels
  // again.
  for (std::int16_t r = 27; r <= 30; ++r) {
    DRAWARC(pc, 100, 80, r, static_cast<std::int16_t>(colour), static_cast<float>(angleValue) / 4.0f, 0.0f);
    DRAWARC(pc, 101, 80, r, static_cast<std::int16_t>(colour), static_cast<float>(angleValue) / 4.0f, 0.0f);
  }
}

// The square reaches 40 pixels from (100, 80) on each side while the largest radius is 30, so
// stray pixels just outside the ring are caught too.
std::vector<int> ringArea(const Pc& pc) { return pixelsIn(pc, 60, 40, 140, 120); }

TEST(Maze4RingTest, ChangesAtTheTwentyFifthWrapOfTheFrameCounter) {
  PlayBench b;
  b.drawPieces();
  b.s.mazeNumber = 4;
  b.s.maze4Angle = 13;
  drawRing(b.pc, 13, 2);
  const auto asDrawn = ringArea(b.pc);

  // One frame short of a wrap: the first playFrame takes the cycle count from 23 to 24, the next
  // fifteen bring the frame counter back to 15, and the one after that wraps again for the 25th
  // cycle.
  b.s.frameCounter = 15;
  b.s.maze4Counter = 23;
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze4Counter, 24);
  for (int frame = 0; frame < 15; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);  // no wrap in these
  EXPECT_EQ(b.s.maze4Counter, 24);
  EXPECT_EQ(ringArea(b.pc), asDrawn);

  ASSERT_EQ(b.s.frameCounter, 15);
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze4Counter, 0);
  // The new angle is two more than the draw, 9 + 2 = 11.
  const int angle = 11;  // the draw of 13 at second 0 is 9
  EXPECT_EQ(b.s.maze4Angle, angle);

  TestMachine reference;
  reference.pc.PLAYSCREEN();
  // The old arc must be wiped before the new one is drawn. The two overlap, since both end at
  // angle 0, and wiping last would cut into the new ring.
  drawRing(reference.pc, 13, 2);
  drawRing(reference.pc, 13, 0);
  drawRing(reference.pc, angle, 2);
  EXPECT_EQ(ringArea(b.pc), ringArea(reference.pc));
  EXPECT_NE(ringArea(b.pc), asDrawn);
}

TEST(Maze4RingTest, OnlyMaze4CountsItsCycles) {
  PlayBench b;
  b.drawPieces();
  b.s.mazeNumber = 6;
  // In maze 4 these two counters would bring on a ring change in the very next frame; here the
  // cycle count must not even move.
  b.s.frameCounter = 15;
  b.s.maze4Counter = 24;
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze4Counter, 24);
}

TEST(Maze4RingTest, WaitsFiveCyclesWhileTheBallOrThePusherStandsInTheRingsColumns) {
  struct Case {
    std::int16_t ballX, pusherX;
    bool changes;
  };
  // Either piece blocks the change from x 64 to 95, and 63 and 96 are the first free columns on
  // each side. Both stand at y 150, below the ring, so only their columns count.
  const std::vector<Case> cases{
      {64, 200, false}, {95, 200, false}, {200, 64, false}, {200, 95, false}, {80, 80, false},
      {63, 200, true},  {96, 200, true},  {200, 63, true},  {200, 96, true},
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.maze4Angle = 13;
    b.s.maze4Counter = 0;
    b.s.ball = {c.ballX, 150};
    b.s.pusher = {c.pusherX, 150};
    drawRing(b.pc, 13, 2);
    const auto asDrawn = ringArea(b.pc);
    maze4RingChange(b.game);
    SCOPED_TRACE(::testing::Message() << "ball x " << c.ballX << ", pusher x " << c.pusherX);
    if (c.changes) {
      EXPECT_EQ(b.s.maze4Counter, 0);
      EXPECT_EQ(b.s.maze4Angle, 11);
    } else {
      // A refusal sets the counter to 20 whatever it was, here 0, which leaves five wraps until it
      // reaches 25 again.
      EXPECT_EQ(b.s.maze4Counter, 20);
      EXPECT_EQ(b.s.maze4Angle, 13);
      EXPECT_EQ(ringArea(b.pc), asDrawn);
    }
  }
}

TEST(Maze4RingTest, ASkippedChangeComesBackFiveCyclesLater) {
  PlayBench b;
  b.drawPieces();
  b.s.mazeNumber = 4;
  b.s.maze4Angle = 13;
  b.s.maze4Counter = 24;
  b.s.ball = {70, 150};  // in the ring's columns, under the ring
  b.s.ballDx = 0;        // held there for the test
  b.s.ballDy = 0;
  b.s.frameCounter = 15;
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze4Counter, 20);
  b.s.ball = {200, 150};
  // Four cycles of 16 frames take the counter from 20 to 24 with the ring untouched, although the
  // ball has already left its columns. The fifth cycle, below, makes the change.
  for (int cycle = 0; cycle < 4; ++cycle) {
    for (int frame = 0; frame < 16; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
  }
  EXPECT_EQ(b.s.maze4Counter, 24);
  EXPECT_EQ(b.s.maze4Angle, 13);
  for (int frame = 0; frame < 16; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze4Counter, 0);
}

// ---- Maze 5 -----------------------------------------------------------

constexpr int kBarrierColumns[] = {0, 9, 16, 26, 32};

// True only if all 22 rows show the barrier's character in colour 2 on 0; a single missing or
// overdrawn cell makes it false.
bool barrierStandsIn(const Pc& pc, int column) {
  for (int row = 1; row <= 22; ++row) {
    if (cellPixels(pc, row, column) != printedCell('\x08', 2, 0)) return false;
  }
  return true;
}

// Not the opposite of barrierStandsIn: a half-erased barrier fails both.
bool columnBlank(const Pc& pc, int column) {
  for (int row = 1; row <= 22; ++row) {
    if (cellPixels(pc, row, column) != printedCell(' ', 2, 0)) return false;
  }
  return true;
}

void drawBarrier(Pc& pc, int column) {
  for (std::int16_t row = 1; row <= 22; ++row) pc.GPRINT("\x08", row, static_cast<std::int16_t>(column), 2, 0, -1);
}

TEST(Maze5BarrierTest, JumpsToTheDrawnColumnAndLeavesTheOldOneEmpty) {
  const int next = 4;                                                     // the draw of 4 at second 0 is 3
  // Gives 4 % 4 + 1 = 1, so the barrier starts in column 9 and has to reach column 32. Phases run
  // from 1 to 4 and index kBarrierColumns directly; its entry 0 only fills the unused place.
  const std::int16_t standing = static_cast<std::int16_t>(next % 4 + 1);  // any other column
  PlayBench b;
  b.s.maze5Phase = standing;
  drawBarrier(b.pc, kBarrierColumns[standing]);
  maze5BarrierMove(b.game);
  EXPECT_EQ(b.s.maze5Phase, next);
  EXPECT_TRUE(barrierStandsIn(b.pc, kBarrierColumns[next]));
  EXPECT_TRUE(columnBlank(b.pc, kBarrierColumns[standing]));
  EXPECT_EQ(cellPixels(b.pc, 23, kBarrierColumns[next]), printedCell(' ', 2, 0));  // rows 1-22 only
}

// The old column has to be cleared before the new one is drawn. In the other order the barrier
// would wipe itself out whenever the draw repeats its phase.
TEST(Maze5BarrierTest, MayComeBackInTheSameColumn) {
  const int next = 4;  // the draw of 4 at second 0 is 3
  PlayBench b;
  b.s.maze5Phase = static_cast<std::int16_t>(next);
  drawBarrier(b.pc, kBarrierColumns[next]);
  maze5BarrierMove(b.game);
  EXPECT_EQ(b.s.maze5Phase, next);
  EXPECT_TRUE(barrierStandsIn(b.pc, kBarrierColumns[next]));
}

// Every column, to and from every other: from the first state of the
// generator, a reseed with second 2 draws phase 1, 4 phase 2, 8 phase 3 and 0
// phase 4 (the draw of 4 is 1, 1, 2 and 3 for these seconds, plus one).
TEST(Maze5BarrierTest, EveryPhaseHasItsColumn) {
  struct Draw {
    int second;
    std::int16_t phase;
    int column;
  };
  const Draw draws[] = {{2, 1, 9}, {4, 2, 16}, {8, 3, 26}, {0, 4, 32}};
  // All sixteen pairs are run, including the four where the barrier stays in its column. The
  // starting phase comes from `from`, while the clock second that decides the draw comes from
  // `to`.
  for (const Draw& from : draws) {
    for (const Draw& to : draws) {
      SCOPED_TRACE(::testing::Message() << "from column " << from.column << " at second " << to.second);
      PlayBench b(12 * 3600 * kSecond + to.second * kSecond);
      b.s.maze5Phase = from.phase;
      drawBarrier(b.pc, from.column);
      maze5BarrierMove(b.game);
      EXPECT_EQ(b.s.maze5Phase, to.phase);
      EXPECT_TRUE(barrierStandsIn(b.pc, to.column));
      for (const Draw& other : draws) {
        if (other.column != to.column) {
          EXPECT_TRUE(columnBlank(b.pc, other.column)) << "column " << other.column;
        }
      }
    }
  }
}

TEST(Maze5BarrierTest, MovesOnEveryFourteenthCycleAtFrameCounter14) {
  PlayBench b;
  b.drawPieces();
  b.s.mazeNumber = 5;
  b.s.maze5Phase = 1;
  // Two cycles short of the move. The count goes to 13 at the first frame counter 14, and sixteen
  // frames later it would be 14, which moves the barrier and starts the count again at 0. Phase 4
  // is the draw of 3 plus one.
  b.s.maze5Counter = 12;
  b.s.frameCounter = 12;
  ASSERT_EQ(playFrame(b.game), Flow::Play);  // counter 13: not its frame
  EXPECT_EQ(b.s.maze5Counter, 12);
  ASSERT_EQ(playFrame(b.game), Flow::Play);  // counter 14
  EXPECT_EQ(b.s.maze5Counter, 13);
  EXPECT_EQ(b.s.maze5Phase, 1);
  for (int frame = 0; frame < 16; ++frame) ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.maze5Counter, 0);
  EXPECT_EQ(b.s.maze5Phase, 4);
}

// ---- Maze 7 -----------------------------------------------------------

// What a bar row looks like: solid magenta with a four-cell gap at `gap` (0: none).
std::vector<int> barRow(int gap) {
  // The expected row is printed on a machine of its own, in text row 1, so it can be compared with
  // a bar in any row through textRow.
  TestMachine scratch;
  scratch.pc.PLAYSCREEN();
  // Spaces show only their background, colour 2, and 40 cells of 8 pixels fill the 320-pixel
  // width. A gap of 27 then blanks cells 27 to 30, which are pixels 208 to 239.
  scratch.pc.GPRINT(std::string(40, ' '), 1, 1, 1, 2, -1);
  if (gap != 0) scratch.pc.GPRINT("    ", 1, static_cast<std::int16_t>(gap), 2, 0, -1);
  return pixelsIn(scratch.pc, 0, 0, 319, 7);
}

// Text rows count from 1 and are 8 pixels high: row 6 is y 40 to 47.
std::vector<int> textRow(const Pc& pc, int row) { return pixelsIn(pc, 0, 8 * (row - 1), 319, 8 * row - 1); }

TEST(Maze7BarsTest, RebuildsFiveBarsWithAFreshGapInTheMiddleThree) {
  PlayBench b;
  // At y 100 the pusher is clear of the rows that put a rebuild off; the next test gives their
  // limits.
  b.s.pusher = {250, 100};
  maze7BarRebuild(b.game);
  // Each gap is drawn right after its own reseed: three draws of 33 at
  // second 0, 25, 22 and 15, plus 2.
  const int gap6 = 27;
  const int gap11 = 24;
  const int gap16 = 17;
  EXPECT_EQ(textRow(b.pc, 1), barRow(0));
  EXPECT_EQ(textRow(b.pc, 6), barRow(gap6));
  EXPECT_EQ(textRow(b.pc, 11), barRow(gap11));
  EXPECT_EQ(textRow(b.pc, 16), barRow(gap16));
  EXPECT_EQ(textRow(b.pc, 21), barRow(0));
  EXPECT_EQ(b.s.maze7Counter, 0);
}

TEST(Maze7BarsTest, APusherInABarsRowsPutsTheRebuildOffSixCycles) {
  struct Case {
    std::int16_t pusherY;
    bool rebuilds;
  };
  // The rebuild is refused for a pusher at y 31 to 49, 73 to 87 and 112 to 125, and each limit is
  // tested with its neighbour outside. A refusal sets the counter to 14, six short of the 20 that
  // starts a rebuild.
  const std::vector<Case> cases{
      {31, false}, {49, false}, {73, false}, {87, false}, {112, false}, {125, false}, {40, false},
      {30, true},  {50, true},  {72, true},  {88, true},  {111, true},  {126, true},
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.pusher = {250, c.pusherY};
    b.s.ball = {200, 40};  // the ball's place is not looked at
    b.s.maze7Counter = 0;
    maze7BarRebuild(b.game);
    EXPECT_EQ(b.s.maze7Counter, c.rebuilds ? 0 : 14) << "pusher y " << c.pusherY;
    // The top left pixel belongs to the bar in row 1, which has no gap, so colour 2 there tells
    // that the bars were drawn.
    EXPECT_EQ(b.at(0, 0), c.rebuilds ? 2 : 0) << "pusher y " << c.pusherY;
  }
}

TEST(Maze7BarsTest, RebuildsWhenItsCounterReachesTwentyAtFrameCounter13) {
  struct Case {
    std::int16_t counterBefore, counterAfter;
    bool rebuilt;
  };
  // The counter is raised before it is tested: 18 becomes 19 and waits, 19 becomes 20 and
  // rebuilds. The case of 25 shows that the test is for 20 or more, not for exactly 20.
  for (const Case c : {Case{18, 19, false}, Case{19, 0, true}, Case{25, 0, true}}) {
    PlayBench b;
    b.drawPieces();
    b.s.mazeNumber = 7;
    b.s.pusher = {250, 100};
    b.s.maze7Counter = c.counterBefore;
    b.s.frameCounter = 12;
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    EXPECT_EQ(b.s.maze7Counter, c.counterAfter) << c.counterBefore;
    EXPECT_EQ(b.at(0, 0), c.rebuilt ? 2 : 0) << c.counterBefore;
  }
  PlayBench other;  // at any other frame the counter stands
  other.drawPieces();
  other.s.mazeNumber = 7;
  other.s.maze7Counter = 19;
  other.s.frameCounter = 13;
  ASSERT_EQ(playFrame(other.game), Flow::Play);
  EXPECT_EQ(other.s.maze7Counter, 19);
}

// ---- Maze 8 -----------------------------------------------------------

std::vector<int> gateRow(bool open) {
  TestMachine scratch;
  scratch.pc.PLAYSCREEN();
  std::string bar;
  for (int i = 0; i < 12; ++i) bar += kHalfBlock;
  scratch.pc.GPRINT(bar, 16, 1, 2, 0, -1);
  // Opening blanks the first five of the twelve half blocks; cells 6 to 12 stay.
  if (open) scratch.pc.GPRINT("     ", 16, 1, 2, 0, -1);
  return pixelsIn(scratch.pc, 0, 120, 319, 127);
}

TEST(Maze8GateTest, OpensUnderTheBallAndClosesBehindItOnlyWithThePusherUpToo) {
  struct Case {
    std::int16_t ballY, pusherY, gateBefore, gateAfter;
  };
  // Between the two limits the gate keeps its state: a closed one stays closed with the ball at
  // 160, and an open one stays open with the ball at 100.
  const std::vector<Case> cases{
      {161, 40, 0, 1},                    // the ball goes below 160: open
      {160, 40, 0, 0},  {170, 40, 1, 1},  // already open
      {99, 109, 1, 0},                    // ball above 100 and pusher above 110: close
      {100, 109, 1, 1}, {99, 110, 1, 1},  // a pusher standing low keeps it open
      {50, 20, 0, 0},                     // closed stays closed
  };
  for (const Case& c : cases) {
    PlayBench b;
    b.s.mazeNumber = 8;
    b.s.frameCounter = 2;
    b.s.ball = {200, c.ballY};
    b.s.pusher = {250, c.pusherY};
    b.s.gateFlag = c.gateBefore;
    std::string bar;
    for (int i = 0; i < 12; ++i) bar += kHalfBlock;
    b.pc.GPRINT(bar, 16, 1, 2, 0, -1);
    // The screen has to agree with gateFlag before the frame, because in the cases where nothing
    // changes the row is compared just as it was set up.
    if (c.gateBefore == 1) b.pc.GPRINT("     ", 16, 1, 2, 0, -1);
    b.drawPieces();

    ASSERT_EQ(playFrame(b.game), Flow::Play);

    SCOPED_TRACE(::testing::Message() << "ball y " << c.ballY << ", pusher y " << c.pusherY);
    EXPECT_EQ(b.s.gateFlag, c.gateAfter);
    EXPECT_EQ(pixelsIn(b.pc, 0, 120, 319, 127), gateRow(c.gateAfter == 1));
  }
}

TEST(Maze8GateTest, OnlyMaze8HasAGate) {
  PlayBench b;
  b.s.mazeNumber = 9;
  // Low enough to open the gate if this were maze 8.
  b.s.ball = {200, 165};
  b.drawPieces();
  ASSERT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.gateFlag, 0);
}

// ---- Maze 12 ----------------------------------------------------------

struct BoxCell {
  int row, column;
};

// Lists the cells that a box change must leave drawn, apart from the open door: the outline of
// rows 6 to 17 and columns 6 to 36, and two pairs outside it in rows 3 and 20. The first loop
// stops at column 35, so the two right-hand corners are added separately.
std::vector<BoxCell> boxCells() {
  std::vector<BoxCell> cells;
  for (int column = 6; column <= 35; ++column) {
    cells.push_back({6, column});
    cells.push_back({17, column});
  }
  for (int row = 7; row <= 16; ++row) {
    cells.push_back({row, 6});
    cells.push_back({row, 36});
  }
  cells.push_back({17, 36});
  cells.push_back({6, 36});
  for (const BoxCell c : {BoxCell{20, 20}, BoxCell{20, 21}, BoxCell{3, 20}, BoxCell{3, 21}}) cells.push_back(c);
  return cells;
}

// Doors are numbered 1 to 4, entry 0 being a filler, and each is four cells wide: door 4 is row
// 17, columns 29 to 32. A number outside the table would read past its end.
bool inDoor(BoxCell cell, int door) {
  const BoxCell doors[] = {{0, 0}, {6, 9}, {6, 29}, {17, 9}, {17, 29}};
  const BoxCell at = doors[door];
  return cell.row == at.row && cell.column >= at.column && cell.column < at.column + 4;
}

void drawFullBox(Pc& pc) {
  for (const BoxCell c : boxCells())
    pc.GPRINT(kBlock, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column), 2, 0, -1);
}

TEST(Maze12BoxTest, RedrawsTheBoxWithOneDoorOpen) {
  const int door = 4;  // the draw of 4 at second 0 is 3
  // Starting from a full box shows that the door's cells are blanked; starting from an empty
  // screen shows that all the other cells are drawn.
  for (const bool startFull : {true, false}) {
    PlayBench b;
    if (startFull) drawFullBox(b.pc);  // otherwise every door starts open
    maze12BoxChange(b.game);
    for (const BoxCell c : boxCells()) {
      const bool open = inDoor(c, door);
      EXPECT_EQ(cellPixels(b.pc, c.row, c.column), printedCell(open ? ' ' : '\xDB', 2, 0))
          << "row " << c.row << ", column " << c.column << (startFull ? ", from a closed box" : ", from an open one");
    }
  }
}

TEST(Maze12BoxTest, TheHoleJumpsThreeTimesInTenToOneOfThreePlaces) {
  const Point places[] = {{0, 0}, {155, 84}, {85, 84}, {219, 84}};
  // Clock seconds whose second draw, of 10 after the door's of 4, gives h - 1.
  struct Jump {
    int h, seconds;
  };
  for (const Jump j : {Jump{1, 3}, Jump{2, 4}, Jump{3, 5}, Jump{4, 6}, Jump{10, 2}}) {
    const int h = j.h;
    PlayBench b(noonPlus(j.seconds));
    // The hole begins at place 2, so h = 2 jumps to where it already is, and only the blanked
    // sprites show that the jump took place.
    b.s.hole = {85, 84};
    for (int i = 1; i <= 3; ++i) b.pc.PUTSPRITE(places[i].x, places[i].y, b.s.pusherImage);  // anything standing there
    maze12BoxChange(b.game);

    SCOPED_TRACE(::testing::Message() << "h = " << h);
    if (h > 3) {
      EXPECT_EQ(b.s.hole, (Point{85, 84}));
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(b.at(places[i].x + 1, places[i].y + 1), 2) << "nothing blanked";
      continue;
    }
    EXPECT_EQ(b.s.hole, places[h]);
    for (int i = 1; i <= 3; ++i) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // A jump clears all three places, not just the one the hole leaves, and then draws the
          // hole at place h.
          const int expected = i == h ? b.s.holeImage.pixel(x, y) : 0;
          EXPECT_EQ(b.at(places[i].x + x, places[i].y + y), expected) << "place " << i;
        }
      }
    }
  }
}

TEST(Maze12BoxTest, TheHoleJumpsBeforeTheHoleEntryIsTested) {
  // At second 50 the box changes (the draw of 23 is 9) and the hole jumps to
  // (155, 84) (after the door's draw, the draw of 10 is 0).
  PlayBench b(noonPlus(50));
  // The frame raises the counter from 9 to 10, where the draw is made: 9 + 1 = 10 changes the box,
  // and 0 + 1 = 1 picks place 1. The ball lies one pixel from the old hole, so testing the entry
  // before the jump would end the play.
  b.s.mazeNumber = 12;
  b.s.frameCounter = 9;
  b.s.hole = {219, 84};
  b.s.ball = {220, 84};
  b.drawPieces();
  b.pc.PUTSPRITE(220, 84, b.s.ballImage);  // over the hole at its old place
  // The old place is blanked and the hole drawn afresh at (155, 84) before
  // the entry test looks: the ball has missed it.
  EXPECT_EQ(playFrame(b.game), Flow::Play);
  EXPECT_EQ(b.s.hole, (Point{155, 84}));
}

TEST(Maze12BoxTest, ChangesWhenTheDrawAtFrameCounter10Is10) {
  const int lucky = 26;   // the draw of 23 is 9
  const int unlucky = 0;  // the draw of 23 is 17
  struct Case {
    int seconds;
    std::int16_t frameCounter;
    bool changes;
  };
  // Each of the last two cases spoils one condition: the first reaches frame counter 9 instead of
  // 10, the second draws 17 + 1 = 18 instead of 10.
  for (const Case c : {Case{lucky, 9, true}, Case{lucky, 8, false}, Case{unlucky, 9, false}}) {
    PlayBench b(noonPlus(c.seconds));
    b.s.mazeNumber = 12;
    b.s.frameCounter = c.frameCounter;
    b.drawPieces();
    ASSERT_EQ(playFrame(b.game), Flow::Play);
    // Row 17, column 6 is a corner of the box and in none of the doors, so it is filled after a
    // change whichever door was drawn.
    EXPECT_EQ(cellPixels(b.pc, 17, 6), printedCell(c.changes ? '\xDB' : ' ', 2, 0))
        << "second " << c.seconds << ", frame counter " << c.frameCounter;
  }
}

}  // namespace
}  // namespace quib
