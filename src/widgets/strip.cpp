// Blanks and control characters trimmed from the ends of a string.
#include <algorithm>

#include "widgets/time_strings.h"

namespace quib {

namespace {

// Codes 0 to 32; the characters of codes 128-255 are kept.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

void STRIP(std::string& text) {
  // A lone character, even a blank, is left as it is.
  if (text.size() < 2) return;
  std::int16_t kept = 0;
  TRIMENDS(text, 3, kept);
  text.resize(std::min<std::size_t>(static_cast<std::uint16_t>(kept), text.size()));
}

void TRIMENDS(std::string& text, std::int16_t flags, std::int16_t& kept) {
  if (text.empty()) {
    kept = 0;
    return;
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  if ((flags & 2) != 0) {
    while (end > 0 && isBlank(text[end - 1])) --end;
  }
  if ((flags & 1) != 0) {
    while (begin < end && isBlank(text[begin])) ++begin;
  }
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end),
            text.begin());
  kept = static_cast<std::int16_t>(end - begin);
}

}  // namespace quib
