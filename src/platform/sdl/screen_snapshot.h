#pragma once

#include <array>
#include <cstdint>

#include "host/pc.h"

namespace quib {

// What decides the picture of the PC's screen, kept from the last picture
// shown, so that an unchanged screen costs a comparison instead of a new
// picture on every display refresh.
class ScreenSnapshot {
 public:
  bool matches(const Pc& pc) const;
  void take(const Pc& pc);

 private:
  using TextCells = std::array<std::uint8_t, 2 * TextScreen::kRows * TextScreen::kColumns>;
  static void readText(const Pc& pc, TextCells& cells);

  bool taken_ = false;
  ScreenMode mode_ = ScreenMode::Text;
  int palette_ = 0;
  int background_ = 0;
  PlayScreen::Memory play_{};
  TextCells text_{};
};

}  // namespace quib
