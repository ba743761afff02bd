#include <array>
#include <cstdint>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maze_pictures.h"
#include "mazes/maze.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"
#include "widgets/windows.h"

namespace quib {
namespace {

using testing::kMazePictures;
using testing::TestMachine;

constexpr int kMazeRows = 22;
constexpr int kColumns = 40;

std::uint8_t codeOf(char picture) {
  switch (picture) {
    case '#': return 219;
    case '_': return 220;
    case '[': return 221;
    case ']': return 222;
    case '^': return 223;
    case '8': return 8;
    case '4': return 4;
    case '2': return 2;
    default: return ' ';
  }
}

// All 64 pixels of the cell as the character shows in colour 2 on colour 0.
::testing::AssertionResult cellShows(const Pc& pc, int row, int column, std::uint8_t code) {
  return testing::cellShows(pc.playMemory(), row, column, code, 2, 0);
}

std::vector<int> screenPixels(const Pc& pc) {
  std::vector<int> pixels;
  for (int y = 0; y < PlayScreen::kHeight; ++y) {
    for (int x = 0; x < PlayScreen::kWidth; ++x) pixels.push_back(pc.GETPIXEL(x, y));
  }
  return pixels;
}

struct MazeDrawing : ::testing::Test {
  explicit MazeDrawing(Nanos startOfDay = 12 * 3600 * kSecond) : machine(startOfDay) { machine.pc.PLAYSCREEN(); }

  void draw(int maze, std::int16_t snow = -1) {
    DRAWMAZE(machine.pc, windows, static_cast<std::int16_t>(maze), snow, start);
  }

  TestMachine machine;
  Pc& pc = machine.pc;
  Windows windows{machine.pc};
  MazeStart start;
};

// --- Every cell against the maze's picture ---------------------------------

// The pixels of the ellipse outlines of mazes 4 and 6, drawn alone on an
// empty screen from the rings' own centres, radii and angles.
std::vector<bool> outlinesOf(int maze) {
  TestMachine alone;
  alone.pc.PLAYSCREEN();
  if (maze == 4) {
    for (std::int16_t radius = 27; radius <= 30; ++radius) {
      DRAWARC(alone.pc, 100, 80, radius, 2, 3.25f, 0.0f);
      DRAWARC(alone.pc, 101, 80, radius, 2, 3.25f, 0.0f);
    }
  }
  if (maze == 6) {
    for (const std::int16_t radius : {10, 41, 72, 103}) {
      for (const auto& [x, y] : {std::pair{129, 90}, {130, 90}, {131, 91}, {133, 90}, {132, 90}}) {
        DRAWARC(alone.pc, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), radius, 2);
      }
    }
  }
  std::vector<bool> outline;
  for (int y = 0; y < PlayScreen::kHeight; ++y) {
    for (int x = 0; x < PlayScreen::kWidth; ++x) outline.push_back(alone.pc.GETPIXEL(x, y) == 2);
  }
  return outline;
}

// A cell of the picture: the character's pixels in colour 2 on colour 0.
// Where an outline runs over a wall cell, its pixels may show in colour 2
// too; an empty cell must stay empty. A cell the picture marks as crossed by
// an outline holds nothing but outline pixels.
::testing::AssertionResult cellMatches(const Pc& pc, const std::vector<bool>& outline, int row, int column,
                                       char shown) {
  bool crossed = false;
  for (int g = 0; g < 8; ++g) {
    for (int k = 0; k < 8; ++k) {
      const int x = 8 * (column - 1) + k;
      const int y = 8 * (row - 1) + g;
      const int got = pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      const bool onOutline = outline[static_cast<std::size_t>(y * PlayScreen::kWidth + x)];
      bool fits = false;
      if (shown == '+') {
        fits = got == 0 || (got == 2 && onOutline);
        crossed = crossed || got == 2;
      } else {
        const int want = testing::glyphBit(codeOf(shown), g, k) ? 2 : 0;
        fits = got == want || (shown != '.' && got == 2 && onOutline);
      }
      if (!fits) {
        return ::testing::AssertionFailure() << "cell (" << row << ", " << column << ") '" << shown << "': pixel (" << x
                                             << ", " << y << ") is " << got;
      }
    }
  }
  if (shown == '+' && !crossed) return ::testing::AssertionFailure() << "uncrossed";
  return ::testing::AssertionSuccess();
}

struct MazePictures : MazeDrawing, ::testing::WithParamInterface<int> {};

TEST_P(MazePictures, EveryCellOfRowsOneToTwentyTwoIsWhatThePictureShows) {
  const int maze = GetParam();
  draw(maze);
  const std::vector<bool> outline = outlinesOf(maze);
  const auto& picture = kMazePictures[static_cast<std::size_t>(maze - 1)];
  int guides = 0;
  int crossed = 0;
  for (int row = 1; row <= kMazeRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Maze 8's wrapped run covers these four cells; its own test checks them.
      if (maze == 8 && row <= 2 && column <= 2) continue;
      const char shown = picture[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const ::testing::AssertionResult match = cellMatches(pc, outline, row, column, shown);
      if (shown == '+') {
        // The crossed cells are only a guide, charted from outlines whose
        // pixels differ here and there from these.
        ++guides;
        crossed += static_cast<bool>(match);
        EXPECT_TRUE(match || std::string(match.message()) == "uncrossed") << "maze " << maze << ": " << match.message();
      } else {
        EXPECT_TRUE(match) << "maze " << maze;
      }
    }
  }
  EXPECT_GE(crossed * 10, guides * 9) << "maze " << maze << ": " << crossed << " of " << guides << " crossed";
}

INSTANTIATE_TEST_SUITE_P(AllButMaze7, MazePictures, ::testing::Values(1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12));

// --- Start positions --------------------------------------------------------

TEST_F(MazeDrawing, EachMazeYieldsItsStartPositions) {
  struct Case {
    int maze;
    MazeStart start;
  };
  const std::array<Case, 12> cases{{
      {1, {{40, 40}, {100, 100}, {180, 150}}},
      {2, {{240, 40}, {100, 100}, {69, 4}}},
      {3, {{2, 5}, {130, 82}, {220, 160}}},
      {4, {{12, 69}, {124, 120}, {5, 6}}},
      {5, {{100, 100}, {150, 150}, {30, 130}}},
      {6, {{3, 3}, {300, 160}, {128, 85}}},
      {7, {{50, 60}, {280, 10}, {280, 130}}},
      {8, {{20, 20}, {5, 80}, {100, 130}}},
      {9, {{10, 10}, {280, 150}, {157, 80}}},
      {10, {{220, 112}, {25, 158}, {273, 3}}},
      {11, {{130, 10}, {300, 160}, {167, 97}}},
      {12, {{10, 140}, {290, 30}, {155, 84}}},
  }};
  for (const Case& c : cases) {
    start = MazeStart{{-7, -7}, {-7, -7}, {-7, -7}};
    draw(c.maze);
    EXPECT_EQ(start.pusher, c.start.pusher) << "maze " << c.maze;
    EXPECT_EQ(start.ball, c.start.ball) << "maze " << c.maze;
    EXPECT_EQ(start.hole, c.start.hole) << "maze " << c.maze;
  }
}

TEST_F(MazeDrawing, NoStartImageOverlapsAWall) {
  for (int maze = 1; maze <= 12; ++maze) {
    pc.CLEARSCREEN();
    draw(maze);
    for (const Point& p : {start.pusher, start.ball, start.hole}) {
      for (int y = p.y; y < p.y + 8; ++y) {
        for (int x = p.x; x < p.x + 8; ++x) {
          EXPECT_NE(pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 2)
              << "maze " << maze << " image at (" << p.x << ", " << p.y << ") pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST_F(MazeDrawing, NumbersOutsideOneToTwelveDrawMaze1AndKeepTheStart) {
  draw(1);
  const std::vector<int> maze1 = screenPixels(pc);
  for (const int maze : {0, 13, -1, 99}) {
    pc.CLEARSCREEN();
    const MazeStart before{{1, 2}, {3, 4}, {5, 6}};
    start = before;
    draw(maze);
    EXPECT_EQ(screenPixels(pc), maze1) << "maze " << maze;
    EXPECT_EQ(start.pusher, before.pusher) << "maze " << maze;
    EXPECT_EQ(start.ball, before.ball) << "maze " << maze;
    EXPECT_EQ(start.hole, before.hole) << "maze " << maze;
  }
}

// --- What the mazes leave alone ---------------------------------------------

// Rows 23-25 belong to the status box; only the lowest lines of maze 6's
// outer ring reach into row 23.
TEST_F(MazeDrawing, RowsTwentyThreeToTwentyFiveAreUntouched) {
  for (int maze = 1; maze <= 12; ++maze) {
    pc.CLEARSCREEN();
    for (int y = 176; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pc.playMemory().setPixel(x, y, (x + y) % 2 == 0 ? 1 : 3);
    }
    draw(maze);
    int ringPixels = 0;
    for (int y = 176; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int before = (x + y) % 2 == 0 ? 1 : 3;
        const int now = pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        if (now == before) continue;
        ++ringPixels;
        EXPECT_EQ(maze, 6) << "maze " << maze << " changed pixel (" << x << ", " << y << ")";
        EXPECT_EQ(now, 2) << "pixel (" << x << ", " << y << ")";
        EXPECT_LE(y, 177) << "pixel (" << x << ", " << y << ")";
      }
    }
    if (maze == 6) {
      EXPECT_GT(ringPixels, 0);
    }
  }
}

// The snow flag only paces the writes: the same walls, but drawn at one
// glyph row per scan line.
TEST_F(MazeDrawing, SnowSuppressionSlowsTheDrawingButDrawsTheSameMaze) {
  for (int maze = 1; maze <= 12; ++maze) {
    if (maze == 7) continue;  // its openings follow the clock
    pc.CLEARSCREEN();
    const Nanos before = pc.now();
    draw(maze, -1);
    EXPECT_EQ(pc.now(), before) << "maze " << maze;
    const std::vector<int> fast = screenPixels(pc);
    pc.CLEARSCREEN();
    draw(maze, 0);
    EXPECT_GT(pc.now(), before) << "maze " << maze;
    EXPECT_EQ(screenPixels(pc), fast) << "maze " << maze;
  }
}

// --- Particular cells --------------------------------------------------------

TEST_F(MazeDrawing, Maze2BarCellsUnderTheFirstColumnsStayWhole) {
  draw(2);
  EXPECT_TRUE(cellShows(pc, 3, 8, 219));
  EXPECT_TRUE(cellShows(pc, 3, 18, 219));
}

// The innermost ring of maze 3 is hollowed out by a window whose interior is
// one row short of nothing; the ball starts inside it.
TEST_F(MazeDrawing, Maze3InnermostRingHasItsOpeningAndHoldsTheBall) {
  draw(3);
  for (int row = 10; row <= 13; ++row) {
    for (int column = 10; column <= 26; ++column) {
      const bool inside = row >= 11 && row <= 12 && column >= 11 && column <= 25;
      const bool opening = row == 10 && (column == 20 || column == 21);
      EXPECT_TRUE(cellShows(pc, row, column, inside || opening ? ' ' : 219));
    }
  }
  EXPECT_GE(start.ball.x, 8 * 10);
  EXPECT_LE(start.ball.x + 7, 8 * 25 - 1);
  EXPECT_GE(start.ball.y, 8 * 10);
  EXPECT_LE(start.ball.y + 7, 8 * 12 - 1);
}

TEST_F(MazeDrawing, Maze4LeftHalfReplacesTheLowerHalfWallAtRow14) {
  draw(4);
  for (int y = 104; y <= 111; ++y) {
    for (int x = 72; x <= 79; ++x) EXPECT_EQ(pc.GETPIXEL(x, y), x <= 75 ? 2 : 0) << x << ", " << y;
  }
}

// Maze 4's bowl: arcs of radii 27-30 around (100, 80) and (101, 80) from
// 13 / 4 radians on to angle 0, open above the centre line.
TEST_F(MazeDrawing, Maze4BowlHangsUnderItsCentreFourPixelsThick) {
  draw(4);
  // Straight below the centre: the bottoms of the four radii, y 80 + 22 to 80 + 25.
  for (int y = 80; y < 112; ++y)
    EXPECT_EQ(pc.GETPIXEL(100, static_cast<std::int16_t>(y)), y >= 102 && y <= 105 ? 2 : 0) << y;
  // On the centre line only the right ends stand, x 100 + 27 to 101 + 30.
  for (int x = 0; x < 320; ++x)
    EXPECT_EQ(pc.GETPIXEL(static_cast<std::int16_t>(x), 80), x >= 127 && x <= 131 ? 2 : 0) << x;
  // Above it the ring is open.
  for (int y = 60; y < 80; ++y) {
    for (int x = 64; x < 128; ++x)
      EXPECT_EQ(pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 0);
  }
  // The left end starts a little below the centre line, at the outer radius.
  for (int x = 64; x < 100; ++x) EXPECT_EQ(pc.GETPIXEL(static_cast<std::int16_t>(x), 81), 0) << x;
  int leftEnd = 0;
  for (int y = 82; y <= 86; ++y) {
    for (int x = 68; x <= 72; ++x)
      leftEnd += pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 2;
  }
  EXPECT_GT(leftEnd, 0);
}

// The top run of maze 8 is two characters too long: they land at the left
// edge two pixel lines lower and make a short bar across rows 1 and 2.
TEST_F(MazeDrawing, Maze8TopRunWrapsIntoAShortBarAtTheLeftEdge) {
  draw(8);
  for (int y = 0; y <= 15; ++y) {
    for (int x = 0; x <= 23; ++x) {
      const int want = x <= 15 && y >= 6 && y <= 9 ? 2 : 0;
      EXPECT_EQ(pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), want) << x << ", " << y;
    }
  }
  for (int row = 1; row <= 7; ++row) EXPECT_TRUE(cellShows(pc, row, 7, 222));
  // The run itself ends at column 40 of its own row.
  for (int column = 8; column <= 40; ++column) EXPECT_TRUE(cellShows(pc, 1, column, 220));
}

// With the ball outside the closed box and the hole inside it, no path of
// free pixels joins them until the box opens during play.
TEST_F(MazeDrawing, Maze12HoleIsShutAwayFromTheBall) {
  draw(12);
  std::vector<bool> seen(PlayScreen::kWidth * PlayScreen::kHeight, false);
  std::queue<Point> open;
  const auto visit = [&](int x, int y) {
    if (x < 0 || x >= PlayScreen::kWidth || y < 0 || y >= 8 * kMazeRows) return;
    const auto i = static_cast<std::size_t>(y * PlayScreen::kWidth + x);
    if (seen[i] || pc.GETPIXEL(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 2) return;
    seen[i] = true;
    open.push(Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
  };
  visit(start.ball.x, start.ball.y);
  while (!open.empty()) {
    const Point p = open.front();
    open.pop();
    visit(p.x + 1, p.y);
    visit(p.x - 1, p.y);
    visit(p.x, p.y + 1);
    visit(p.x, p.y - 1);
  }
  EXPECT_TRUE(seen[static_cast<std::size_t>(start.pusher.y * PlayScreen::kWidth + start.pusher.x)]);
  for (int y = start.hole.y; y < start.hole.y + 8; ++y) {
    for (int x = start.hole.x; x < start.hole.x + 8; ++x) {
      EXPECT_FALSE(seen[static_cast<std::size_t>(y * PlayScreen::kWidth + x)]) << x << ", " << y;
    }
  }
}

// --- Maze 7: bars with openings at random places -----------------------------

// The first column of each row's opening, or 0 when the row does not read as
// a solid bar with one four-cell gap.
int openingOf(const Pc& pc, int row) {
  int first = 0;
  for (int column = 1; column <= kColumns; ++column) {
    if (cellShows(pc, row, column, ' ')) {
      if (first == 0) first = column;
    } else if (!cellShows(pc, row, column, 219)) {
      return 0;
    }
  }
  if (first == 0) return 0;
  for (int column = first; column < first + 4; ++column) {
    if (!cellShows(pc, row, column, ' ')) return 0;
  }
  for (int column = first + 4; column <= kColumns; ++column) {
    if (!cellShows(pc, row, column, 219)) return 0;
  }
  return first;
}

struct Maze7 : MazeDrawing, ::testing::WithParamInterface<int> {
  Maze7() : MazeDrawing((9 * 3600 + 41 * 60 + GetParam()) * kSecond) {}
};

TEST_P(Maze7, BarsCarryOneOpeningEachInTheMiddleThreeRows) {
  draw(7);
  const auto& picture = kMazePictures[6];
  for (int row = 1; row <= kMazeRows; ++row) {
    if (row == 6 || row == 11 || row == 16) {
      const int first = openingOf(pc, row);
      EXPECT_GE(first, 2) << "row " << row;
      EXPECT_LE(first, 34) << "row " << row;
      continue;
    }
    for (int column = 1; column <= kColumns; ++column) {
      const char shown = picture[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      EXPECT_TRUE(cellShows(pc, row, column, codeOf(shown)));
    }
  }
}

// Each opening comes from a fresh reseed with the clock's seconds; the
// reseed keeps the generator's low bits, so the three still differ. The
// columns are those of the generator's first state at each second.
TEST_P(Maze7, EachOpeningIsDrawnRightAfterReseedingWithTheSeconds) {
  const std::map<int, std::array<int, 3>> kOpenings{
      {0, {27, 24, 17}}, {7, {16, 14, 6}},   {19, {20, 17, 10}},
      {30, {17, 15, 7}}, {44, {21, 19, 11}}, {59, {33, 31, 23}},
  };
  const std::array<int, 3> columns = kOpenings.at(GetParam());
  draw(7);
  EXPECT_EQ(openingOf(pc, 6), columns[0]);
  EXPECT_EQ(openingOf(pc, 11), columns[1]);
  EXPECT_EQ(openingOf(pc, 16), columns[2]);
}

INSTANTIATE_TEST_SUITE_P(AtSecondsOfTheMinute, Maze7, ::testing::Values(0, 7, 19, 30, 44, 59));

TEST_F(MazeDrawing, Maze7OpeningsCoverTheirWholeRangeOverAMinute) {
  std::set<int> firsts;
  for (int second = 0; second < 60; ++second) {
    pc.SETCLOCK("10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second));
    for (int draw = 0; draw < 5; ++draw) {
      const int first = maze7Opening(pc);
      EXPECT_GE(first, 2);
      EXPECT_LE(first, 34);
      firsts.insert(first);
    }
  }
  EXPECT_EQ(firsts.size(), 33u);
}

}  // namespace
}  // namespace quib
