// CWINDOW: a framed, blank-filled box on the play screen.
#include <string>

#include "host/pc.h"
#include "widgets/frame.h"
#include "widgets/windows.h"

namespace quib {

namespace {

std::int16_t cell(int value) { return static_cast<std::int16_t>(value); }

std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

}  // namespace

void Windows::CWINDOW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
                      std::int16_t foreground, std::int16_t background, std::int16_t explode, std::int16_t shadow,
                      std::int16_t titleColour, std::string_view title, std::int16_t snow) {
  pc_.CURSOROFF();
  // The shadow is made of blanks, so its colour is only their foreground and
  // never shows: the shadow always paints colour 0.
  const std::int16_t shadowColour = shadow >= 0 ? shadow : 0;

  drawBoxes(Box{top, left, bottom, right}, explode, [&](const Box& box) {
    // A style outside 0-4 draws with the strings of the previous drawing,
    // whatever their length and any title still set into the top line.
    if (isFrameStyle(style)) {
      FrameLines lines = frameLines(style, box.right - box.left + 1);
      memory_.topLine = std::move(lines.top);
      memory_.middleLine = std::move(lines.middle);
      memory_.bottomLine = std::move(lines.bottom);
    }
    setTitle(memory_.topLine, title);
    const std::int16_t frameColumn = cell(box.left - 1);
    pc_.GPRINT(memory_.topLine, cell(box.top - 1), frameColumn, foreground, background, snow);
    // Drawn again in its own colour whether or not it fitted into the top
    // line: a long title runs over the border without brackets.
    if (titleColour != -1) pc_.GPRINT(title, cell(box.top - 1), cell(box.left + 1), titleColour, background, snow);
    for (int row = box.top; row <= box.bottom; ++row) {
      pc_.GPRINT(memory_.middleLine, cell(row), frameColumn, foreground, background, snow);
    }
    pc_.GPRINT(memory_.bottomLine, cell(box.bottom + 1), frameColumn, foreground, background, snow);
    if (shadow != 0) {
      for (int row = box.top; row <= box.bottom + 1; ++row) {
        pc_.GPRINT(blanks(2), cell(row), cell(box.left - 3), shadowColour, 0, snow);
      }
      pc_.GPRINT(blanks(box.right - box.left + 4), cell(box.bottom + 2), cell(box.left - 3), shadowColour, 0, snow);
    }
  });
}

}  // namespace quib
