#pragma once

#include <cstdint>

namespace quib {

class Pc;
class Windows;

// A pixel position: the top-left corner of an 8 x 8 image.
struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct MazeStart {
  Point pusher;
  Point ball;
  Point hole;
};

// Draws maze 1-12 on whatever the screen holds and sets the start positions.
// Any other number draws maze 1's walls and leaves `start` as it was.
void DRAWMAZE(Pc& pc, Windows& windows, std::int16_t maze, std::int16_t snow, MazeStart& start);

// The maze-4 angle value when a hole in maze 4 begins: the ring of arcs runs
// from this value / 4 radians on to angle 0.
inline constexpr std::int16_t kMaze4FirstAngle = 13;

// The first column (2-34) of one of maze 7's four-cell openings, drawn right
// after reseeding with the clock's seconds.
std::int16_t maze7Opening(Pc& pc);

// The one-pixel outline of the ellipse of horizontal semi-axis `radius` and
// vertical semi-axis (radius x 213 + 128) / 256 around (centreX, centreY).
void DRAWARC(Pc& pc, std::int16_t centreX, std::int16_t centreY, std::int16_t radius, std::int16_t colour);
// Only the arc from `start` counter-clockwise to `end` (radians, 0 pointing
// right, pi/2 up); an end below the start runs on through angle 0.
void DRAWARC(Pc& pc, std::int16_t centreX, std::int16_t centreY, std::int16_t radius, std::int16_t colour, float start,
             float end);

}  // namespace quib
