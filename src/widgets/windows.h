#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

class Pc;

// Text-screen attribute: background bits 4-6 (and the blink bit from a
// background of 8-15), foreground bits 0-3 (and blink from a foreground of 16-31).
std::int16_t MAKEATTR(std::int16_t foreground, std::int16_t background);
void TPRINTATTR(Pc& pc, std::string_view text, std::int16_t row, std::int16_t column, std::int16_t attribute,
                std::int16_t page, std::int16_t snow);
void FILLATTR(Pc& pc, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attribute, std::int16_t page, std::int16_t snow);

// Framed windows on either screen. The rectangle given is the interior; the
// frame lies one cell outside it. The routines remember a little between calls
// (CWINDOW its last three line strings, WINDOW its shadow attribute), so the
// game keeps one Windows for the whole run, and a snapshot of the game takes
// that memory along.
class Windows {
 public:
  struct Memory {
    std::string topLine, middleLine, bottomLine;
    std::int16_t shadowAttribute = 0;
  };

  explicit Windows(Pc& pc) : pc_(pc) {}

  const Memory& memory() const { return memory_; }
  void restore(const Memory& memory) { memory_ = memory; }

  void CWINDOW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t foreground, std::int16_t background, std::int16_t explode, std::int16_t shadow,
               std::int16_t titleColour, std::string_view title, std::int16_t snow);
  void WINDOW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
              std::int16_t foreground, std::int16_t background, std::int16_t explode, std::int16_t shadow,
              std::int16_t titleColour, std::string_view title, std::int16_t page, std::int16_t snow);

 private:
  Pc& pc_;
  Memory memory_;
};

}  // namespace quib
