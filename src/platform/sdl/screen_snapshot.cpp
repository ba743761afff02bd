/*
 * Copies the state behind the screen's picture and compares it later, reading only the memory of
 * the mode in use.
 */
#include "platform/sdl/screen_snapshot.h"

namespace quib {

void ScreenSnapshot::readText(const Pc& pc, TextCells& cells) {
  std::size_t at = 0;
  for (int index = 0; index < TextScreen::kRows * TextScreen::kColumns; ++index) {
    const TextScreen::Cell cell = pc.textMemory().at(index);
    cells[at++] = cell.character;
    cells[at++] = cell.attribute;
  }
}

bool ScreenSnapshot::matches(const Pc& pc) const {
  // Nothing matches before the first take. Equal modes also ensure that the buffer compared below
  // is the one take filled.
  if (!taken_ || pc.mode() != mode_) return false;
  if (mode_ == ScreenMode::Play) {
    return pc.palette() == palette_ && pc.playBackground() == background_ && pc.playMemory().memory() == play_;
  }
  TextCells now;
  readText(pc, now);
  return now == text_;
}

void ScreenSnapshot::take(const Pc& pc) {
  taken_ = true;
  mode_ = pc.mode();
  palette_ = pc.palette();
  background_ = pc.playBackground();
  // The other mode's buffer keeps its old content, which matches never reads.
  if (mode_ == ScreenMode::Play) {
    play_ = pc.playMemory().memory();
  } else {
    readText(pc, text_);
  }
}

}  // namespace quib
