// I during play, and once before the first game: the instructions, 21 lines at
// a time, with a legend of the game's own sprites on S.
#include "menus/instructions_viewer.h"

#include <cstdint>
#include <string>

#include "host/pc.h"
#include "menus/instructions_text.h"
#include "state/game.h"

namespace quib {

namespace {

constexpr int kPageLines = 21;
constexpr int kLastFirstLine = kInstructionLines - kPageLines + 1;    // 73: lines 73-93 fill the last page
constexpr int kWholePageDownBelow = kLastFirstLine - kPageLines + 1;  // 53: from there a page down would pass 73

// The keys of the viewer, matched on character and scan code together.
constexpr std::uint8_t kScanUp = 72;
constexpr std::uint8_t kScanPageUp = 73;
constexpr std::uint8_t kScanDown = 80;
constexpr std::uint8_t kScanPageDown = 81;
constexpr std::uint8_t kScanG = 34;
constexpr std::uint8_t kScanS = 31;

bool isKey(const KeyPress& key, std::uint8_t code, std::uint8_t scan) { return key.code == code && key.scan == scan; }
bool isLetter(const KeyPress& key, char capital, std::uint8_t scan) {
  return isKey(key, static_cast<std::uint8_t>(capital), scan) ||
         isKey(key, static_cast<std::uint8_t>(capital + 32), scan);
}

// Each line paints all 38 cells of its row, so the page shows white on the
// screen's blue rather than on the window's magenta.
void drawPage(Game& game, int firstLine) {
  for (int k = 0; k < kPageLines; ++k) {
    game.pc.GPRINTFG(kInstructions[static_cast<std::size_t>(firstLine - 1 + k)], static_cast<std::int16_t>(k + 2), 2, 3,
                     game.state.snowFlag);
  }
}

void drawLegend(Game& game, const Sprite& ball, const Sprite& pusher, const Sprite& hole) {
  const std::int16_t snow = game.state.snowFlag;
  const std::string blank(kInstructionWidth, ' ');
  for (std::int16_t row = 2; row <= 5; ++row) game.pc.GPRINTFG(blank, row, 2, 1, snow);
  game.pc.GPRINTFG(" =BALL     =PUSHER     =HOLE", 3, 4, 1, snow);
  // Each image stands on text row 3, a little left of the "=" of its word.
  game.pc.PUTSPRITE(14, 16, ball);
  game.pc.PUTSPRITE(95, 16, pusher);
  game.pc.PUTSPRITE(190, 16, hole);
}

}  // namespace

void instructionsViewer(Game& game, const Sprite& ball, const Sprite& pusher, const Sprite& hole) {
  Pc& pc = game.pc;
  const std::int16_t snow = game.state.snowFlag;
  game.windows.CWINDOW(2, 2, 22, 39, 2, 1, 2, 0, 0, 0, "", snow);
  const std::string blankRow(40, ' ');
  pc.GPRINTFG(blankRow, 24, 1, 1, snow);
  pc.GPRINTFG(blankRow, 25, 1, 1, snow);
  pc.GPRINT(std::string("USE: <") + char{24} + char{25} + "> or <Pgup><Pgdwn>  <G>o Game", 25, 2, 1, 0, snow);

  int firstLine = 1;
  drawPage(game, firstLine);
  for (;;) {
    const KeyPress key = pc.WAITKEY();
    if (isKey(key, 0, kScanDown)) {
      if (firstLine < kLastFirstLine) drawPage(game, ++firstLine);
    } else if (isKey(key, 0, kScanUp)) {
      if (firstLine > 1) drawPage(game, --firstLine);
    } else if (isKey(key, 0, kScanPageUp)) {
      // Page up and page down stop at the first and last page but redraw even there.
      firstLine = firstLine > kPageLines ? firstLine - kPageLines : 1;
      drawPage(game, firstLine);
    } else if (isKey(key, 0, kScanPageDown)) {
      firstLine = firstLine < kWholePageDownBelow ? firstLine + kPageLines : kLastFirstLine;
      drawPage(game, firstLine);
    } else if (isLetter(key, 'G', kScanG)) {
      return;
    } else if (isLetter(key, 'S', kScanS)) {
      drawLegend(game, ball, pusher, hole);
    }
  }
}

}  // namespace quib
