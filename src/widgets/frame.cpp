/*
 * Builds window frames as strings from a table of five styles and draws nothing itself.
 * isFrameStyle guards the table that frameLines indexes, and setTitle then overwrites part of the
 * finished top line.
 */
#include "widgets/frame.h"

#include <array>

namespace quib {

namespace {

struct FrameStyle {
  char topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// Code page 437 box characters: blanks, single, double, double sides with
// single top and bottom, single sides with double top and bottom.
constexpr std::array<FrameStyle, 5> kFrameStyles{{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'},
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'},
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'},
    {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'},
}};

}  // namespace

bool isFrameStyle(std::int16_t style) { return style >= 0 && style < static_cast<int>(kFrameStyles.size()); }

FrameLines frameLines(std::int16_t style, int width) {
  // The index is not checked here, so callers must have put style through isFrameStyle first; a
  // negative one would wrap to a huge index.
  const FrameStyle& s = kFrameStyles[static_cast<unsigned>(style)];
  const auto inner = static_cast<std::size_t>(std::max(width, 0));
  return FrameLines{s.topLeft + std::string(inner, s.horizontal) + s.topRight,
                    s.vertical + std::string(inner, ' ') + s.vertical,
                    s.bottomLeft + std::string(inner, s.horizontal) + s.bottomRight};
}

bool setTitle(std::string& topLine, std::string_view title) {
  // A four-letter title needs 9 characters: corner, bracket, 4 letters, bracket, horizontal,
  // corner, so an interior of at least 7.
  if (title.empty() || title.size() + 5 > topLine.size()) return false;
  topLine[1] = '[';
  topLine.replace(2, title.size(), title);
  topLine[2 + title.size()] = ']';
  return true;
}

}  // namespace quib
