// The twelve mazes. Every wall is text printed into the play screen's cells
// (or a ring of arcs), and the ball and the pusher find walls only by the
// colours they read back, so the cells printed here, and the order in which
// they overwrite one another, are the game's geometry.
#include <array>
#include <string>

#include "host/draw_random.h"
#include "host/pc.h"
#include "mazes/maze.h"
#include "widgets/windows.h"

namespace quib {

namespace {

constexpr char kFull = static_cast<char>(219);
constexpr char kLower = static_cast<char>(220);
constexpr char kLeft = static_cast<char>(221);
constexpr char kRight = static_cast<char>(222);
constexpr char kUpper = static_cast<char>(223);
constexpr char kDiamond = '\x04';
constexpr char kHollow = '\x08';
constexpr char kFace = '\x02';

constexpr std::array<MazeStart, 12> kStarts{{
    {{40, 40}, {100, 100}, {180, 150}},
    {{240, 40}, {100, 100}, {69, 4}},
    {{2, 5}, {130, 82}, {220, 160}},
    {{12, 69}, {124, 120}, {5, 6}},
    {{100, 100}, {150, 150}, {30, 130}},
    {{3, 3}, {300, 160}, {128, 85}},
    {{50, 60}, {280, 10}, {280, 130}},
    {{20, 20}, {5, 80}, {100, 130}},
    {{10, 10}, {280, 150}, {157, 80}},
    {{220, 112}, {25, 158}, {273, 3}},
    {{130, 10}, {300, 160}, {167, 97}},
    {{10, 140}, {290, 30}, {155, 84}},
}};

std::string run(char code, int count) { return std::string(static_cast<std::size_t>(count), code); }

// The walls of one maze, printed in the given colours.
class Layout {
 public:
  Layout(Pc& pc, std::int16_t snow, std::int16_t foreground = 2, std::int16_t background = 0)
      : pc_(pc), snow_(snow), foreground_(foreground), background_(background) {}

  void print(const std::string& text, int row, int column) const {
    pc_.GPRINT(text, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), foreground_, background_,
               snow_);
  }
  void print(const std::string& text, int row, int column, std::int16_t foreground, std::int16_t background) const {
    pc_.GPRINT(text, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), foreground, background, snow_);
  }
  // One character in each of the rows, the top row first.
  void column(char code, int top, int bottom, int column) const {
    for (int row = top; row <= bottom; ++row) print(std::string(1, code), row, column);
  }
  // Two characters in each of the rows, the first column first.
  void columns(char code, int top, int bottom, int first, int second) const {
    for (int row = top; row <= bottom; ++row) {
      print(std::string(1, code), row, first);
      print(std::string(1, code), row, second);
    }
  }

  // A right half at the first column and a left half at the second, in each
  // of the rows: thin walls facing each other across the rows.
  void sides(int top, int bottom, int first, int second) const {
    for (int row = top; row <= bottom; ++row) {
      print(std::string(1, kRight), row, first);
      print(std::string(1, kLeft), row, second);
    }
  }

  Pc& pc() const { return pc_; }
  std::int16_t snow() const { return snow_; }

 private:
  Pc& pc_;
  std::int16_t snow_;
  std::int16_t foreground_;
  std::int16_t background_;
};

// A frame with two inner columns, in full cells of colour 2 on 1, so the
// colour 1 never shows.
void maze1(const Layout& m) {
  m.print(run(kFull, 27), 4, 8);
  m.print(run(kFull, 31), 21, 6);
  m.columns(kFull, 5, 18, 8, 34);
  m.column(kFull, 5, 21, 22);
  m.column(kFull, 7, 21, 25);
}

// A staircase of seven bars, each with a four-cell opening.
void maze2(const Layout& m) {
  m.columns(kFull, 1, 3, 8, 18);
  const std::string bar = run(kFull, 5) + run(' ', 4) + run(kFull, 5);
  for (int k = 1; k <= 7; ++k) m.print(bar, 3 * k, 3 * k + 5);
}

// Three nested rings cut from solid boxes, with openings and stubs.
void maze3(const Layout& m, Windows& windows) {
  const auto box = [&](int top, int left, int bottom, int right, std::int16_t background) {
    windows.CWINDOW(static_cast<std::int16_t>(top), static_cast<std::int16_t>(left), static_cast<std::int16_t>(bottom),
                    static_cast<std::int16_t>(right), 0, 1, background, 0, 0, 0, "", m.snow());
  };
  box(5, 5, 18, 33, 2);
  box(6, 6, 17, 32, 0);
  box(8, 8, 15, 29, 2);
  box(9, 9, 14, 28, 0);
  box(11, 11, 12, 25, 2);
  // An interior one row short of nothing: only the top and bottom lines,
  // which hollow out the innermost ring.
  box(12, 12, 11, 24, 0);
  const std::string gap = run(' ', 2);
  m.print(gap, 10, 20, 1, 0);
  m.print(gap, 16, 9, 1, 0);
  m.column(kFull, 14, 16, 12);
  m.column(kFull, 16, 18, 14);
  m.column(kFull, 16, 18, 22);
  m.print(gap, 16, 17, 1, 0);
  m.print(gap, 19, 20, 1, 0);
  m.column(kFull, 19, 22, 25);
  m.print(run(kFull, 2), 22, 37);
  m.print(run(kFull, 1), 3, 28);
}

// Half-cell walls and a bowl of arcs under (100, 80), open from angle 0 up
// to the ring's start angle.
void maze4(const Layout& m) {
  m.print(run(kLower, 15), 10, 17);
  m.column(kLeft, 1, 7, 13);
  m.print(run(kUpper, 10), 8, 1);
  m.print(run(kLower, 10), 14, 1);
  m.print(run(kLower, 15), 20, 14);
  m.column(kLeft, 12, 20, 10);
  for (std::int16_t radius = 27; radius <= 30; ++radius) {
    DRAWARC(m.pc(), 100, 80, radius, 2, kMaze4FirstAngle / 4.0f, 0.0f);
    DRAWARC(m.pc(), 101, 80, radius, 2, kMaze4FirstAngle / 4.0f, 0.0f);
  }
}

// A staircase of pairs of character 8 and a column of them at column 9.
void maze5(const Layout& m) {
  const std::string pair = run(kHollow, 2);
  for (int k = 0; k <= 3; ++k) {
    const int row = 3 + 5 * k;
    m.print(pair + run(' ', 9) + pair, row, 30 - row);
  }
  m.column(kHollow, 1, 22, 9);
}

// Four rings around the hole, each five outlines a pixel or two apart, with
// openings cut through them.
void maze6(const Layout& m) {
  constexpr std::array<Point, 5> kCentres{{{129, 90}, {130, 90}, {131, 91}, {133, 90}, {132, 90}}};
  for (std::int16_t radius = 10; radius <= 110; radius = static_cast<std::int16_t>(radius + 31)) {
    for (const Point& centre : kCentres) DRAWARC(m.pc(), centre.x, centre.y, radius, 2);
  }
  m.print(run(' ', 3), 11, 16);
  m.print(run(' ', 5), 14, 12);
  m.print(run(' ', 4), 15, 13);
  for (const int row : {10, 9, 8}) m.print(run(' ', 5), row, 6);
  for (const int row : {5, 6}) m.print(run(' ', 6), row, 8);
  for (const int row : {7, 8}) m.print(run(' ', 6), row, 26);
  m.print(run(' ', 5), 17, 3);
  m.print(run(' ', 5), 18, 4);
  m.sides(1, 2, 10, 24);
  m.sides(19, 22, 7, 27);
}

// Five solid bars across the screen, the middle three with an opening at a
// random place.
void maze7(const Layout& m) {
  for (const int row : {1, 6, 11, 16, 21}) m.print(run(' ', 40), row, 1, 1, 2);
  for (const int row : {6, 11, 16}) m.print(run(' ', 4), row, maze7Opening(m.pc()), 2, 0);
}

// Long half-cell walls with a gate at the lower left.
void maze8(const Layout& m) {
  m.print(run(kUpper, 24), 5, 10);
  m.print(run(kLower, 24), 7, 7);
  m.print(run(kLower, 12), 16, 1);
  m.print(run(kLower, 30), 16, 8);
  // Two characters too many: they run past column 40 and land at the left
  // edge two pixel lines down, leaving a short bar across rows 1 and 2 that
  // the maze has always had.
  m.print(run(kLower, 36), 1, 7);
  m.print(run(kFull, 2), 15, 34);
  m.print(run(kFull, 1), 11, 18);
  m.print(run(kFull, 1), 13, 18);
  m.column(kRight, 1, 7, 7);
  m.column(kLeft, 5, 12, 34);
  m.column(kLeft, 5, 16, 38);
}

// Sixteen diamonds on a grid.
void maze9(const Layout& m) {
  const std::string line =
      std::string(1, kDiamond) + run(' ', 8) + kDiamond + run(' ', 8) + kDiamond + run(' ', 7) + kDiamond;
  for (const int row : {6, 9, 12, 15}) m.print(line, row, 7);
}

// Five rows of small blocks and notches.
void maze10(const Layout& m) {
  const std::string group =
      std::string(1, kFull) + kLower + run(' ', 3) + kLower + kLower + run(' ', 3) + kLower + kFull;
  for (const int row : {2, 7, 12, 17, 22}) m.print(group + group + group, row, 3);
}

// Two long bars and six columns.
void maze11(const Layout& m) {
  m.print(run(kFull, 30), 4, 6);
  m.print(run(kFull, 30), 22, 6);
  m.columns(kFull, 8, 18, 14, 27);
  m.columns(kFull, 10, 16, 18, 23);
  m.columns(kFull, 9, 17, 10, 31);
  m.print(run(kFull, 1), 17, 20);
  m.print(run(kFull, 1), 9, 21);
}

// A closed box around the hole, with six obstacles inside.
void maze12(const Layout& m) {
  m.print(run(kFull, 30), 6, 6);
  m.print(run(kFull, 30), 17, 6);
  m.columns(kFull, 6, 17, 6, 36);
  m.print(run(kFull, 2), 20, 20);
  m.print(run(kFull, 2), 3, 20);
  const std::string face(1, kFace);
  m.print(face, 9, 10);
  m.print(face, 9, 30);
  m.print(face, 14, 10);
  m.print(face, 14, 30);
  m.print(face, 11, 14);
  m.print(face, 11, 26);
}

}  // namespace

std::int16_t maze7Opening(Pc& pc) { return static_cast<std::int16_t>(drawRandom(pc, 33) + 2); }

void DRAWMAZE(Pc& pc, Windows& windows, std::int16_t maze, std::int16_t snow, MazeStart& start) {
  if (maze >= 1 && maze <= 12) start = kStarts[static_cast<std::size_t>(maze - 1)];
  const Layout m(pc, snow);
  switch (maze) {
    case 2: maze2(m); break;
    case 3: maze3(m, windows); break;
    case 4: maze4(m); break;
    case 5: maze5(m); break;
    case 6: maze6(m); break;
    case 7: maze7(m); break;
    case 8: maze8(m); break;
    case 9: maze9(m); break;
    case 10: maze10(m); break;
    case 11: maze11(m); break;
    case 12: maze12(m); break;
    default: maze1(Layout(pc, snow, 2, 1)); break;
  }
}

}  // namespace quib
