#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quib {

class Pc;

// What a person sees of the current screen, one RGB triple a pixel: the play
// screen at 320 x 200, the text screen at 640 x 200 (8 x 8 cells).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture renderScreen(const Pc& pc);

// The current screen as text: "play 320 200" and 200 lines of 320 digits
// 0-3, or "text 80 25", 25 lines of 80 hex character codes and 25 of attributes.
std::string dumpScreen(const Pc& pc);

}  // namespace quib
