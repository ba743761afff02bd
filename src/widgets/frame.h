#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// What the play-screen and the text-screen windows share: the frame's line
// strings, the title set into the top line, and the explode animation.
namespace quib {

// The interior of a window, in cells.
struct Box {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool operator==(const Box&) const = default;
};

struct FrameLines {
  std::string top, middle, bottom;
};

bool isFrameStyle(std::int16_t style);

// The three lines of a frame of style 0-4 around an interior `width` cells
// wide: corner, horizontals, corner; vertical, blanks, vertical; corner,
// horizontals, corner. Style 0 is all blanks.
FrameLines frameLines(std::int16_t style, int width);

// Sets "[" + title + "]" into the top line from its second character when the
// line keeps at least one horizontal and its right corner after it; says
// whether it did.
bool setTitle(std::string& topLine, std::string_view title);

// Hands `draw` every box to be drawn. Without explode that is the interior
// alone; with it the box starts at the centre and each step widens it by
// three columns a side and heightens it by one row a side, never past the
// interior, until it is the interior. The steps follow each other without a
// pause, each box drawn over the last.
template <class Draw>
void drawBoxes(const Box& interior, std::int16_t explode, Draw&& draw) {
  if (explode != -1) {
    draw(interior);
    return;
  }
  const int h = (interior.right - interior.left + 1) / 2;
  const int v = (interior.bottom - interior.top + 1) / 2;
  // An even width starts with right = left - 1, an even height with bottom =
  // top - 1: an empty box whose first step makes it two or six cells wide.
  Box box{interior.top + v, interior.left + h, interior.bottom - v, interior.right - h};
  bool grew = true;
  do {
    const Box before = box;
    if (interior.left < box.left) box.left = std::max(box.left - 3, interior.left);
    if (interior.right > box.right) box.right = std::min(box.right + 3, interior.right);
    if (interior.top < box.top) --box.top;
    if (interior.bottom > box.bottom) ++box.bottom;
    draw(box);
    grew = box != before;
    // An interior turned inside out (bottom < top - 1 or right < left - 1)
    // can never be reached; once nothing grows the animation is over rather
    // than drawing the same box for ever.
  } while (box != interior && grew);
}

}  // namespace quib
