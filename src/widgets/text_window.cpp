// WINDOW: a framed, blank-filled box on the 80-column text screen.
#include <string>

#include "host/pc.h"
#include "widgets/frame.h"
#include "widgets/windows.h"

namespace quib {

namespace {

constexpr char kShade = '\xB0';  // the light shade character of the shadow

std::int16_t cell(int value) { return static_cast<std::int16_t>(value); }

std::string shades(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), kShade); }

}  // namespace

void Windows::WINDOW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
                     std::int16_t foreground, std::int16_t background, std::int16_t explode, std::int16_t shadow,
                     std::int16_t titleColour, std::string_view title, std::int16_t page, std::int16_t snow) {
  bool titleShown = false;
  pc_.CURSOROFF();
  if (!isFrameStyle(style)) style = 0;

  drawBoxes(Box{top, left, bottom, right}, explode, [&](const Box& box) {
    FrameLines lines = frameLines(style, box.right - box.left + 1);
    // Once the title has fitted it is shown in its own colour in every later
    // step; a title that never fits is not shown at all.
    if (setTitle(lines.top, title) && titleColour != -1) titleShown = true;
    const std::int16_t attribute = MAKEATTR(foreground, background);
    const std::int16_t frameColumn = cell(box.left - 1);
    TPRINTATTR(pc_, lines.top, cell(box.top - 1), frameColumn, attribute, page, snow);
    if (titleShown) {
      TPRINTATTR(pc_, title, cell(box.top - 1), cell(box.left + 1), MAKEATTR(titleColour, background), page, snow);
    }
    for (int row = box.top; row <= box.bottom; ++row) {
      TPRINTATTR(pc_, lines.middle, cell(row), frameColumn, attribute, page, snow);
    }
    TPRINTATTR(pc_, lines.bottom, cell(box.bottom + 1), frameColumn, attribute, page, snow);

    if (shadow == 0) return;
    if (shadow > 0) {
      // A shadow of shade characters in the colours the shadow value gives.
      memory_.shadowAttribute = shadow;
      for (int row = box.top; row <= box.bottom + 1; ++row) {
        TPRINTATTR(pc_, shades(2), cell(row), cell(box.left - 3), memory_.shadowAttribute, page, snow);
      }
      // The bottom strip stops one column short of the play screen's; the game's
      // text windows have always drawn it so.
      TPRINTATTR(pc_, shades(box.right - box.left + 3), cell(box.bottom + 2), cell(box.left - 3),
                 memory_.shadowAttribute, page, snow);
      return;
    }
    // A colour shadow: the characters underneath stay and take its colours,
    // dark grey or black; any other negative value keeps the last call's.
    if (shadow == -2) memory_.shadowAttribute = MAKEATTR(8, 0);
    if (shadow == -1) memory_.shadowAttribute = 0;
    FILLATTR(pc_, cell(box.top), cell(box.left - 3), cell(box.bottom + 1), cell(box.left - 2), memory_.shadowAttribute,
             page, snow);
    FILLATTR(pc_, cell(box.bottom + 2), cell(box.left - 3), cell(box.bottom + 2), cell(box.right - 1),
             memory_.shadowAttribute, page, snow);
  });
}

}  // namespace quib
