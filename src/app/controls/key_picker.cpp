#include "app/controls/key_picker.h"

#include <cstdint>

#include "host/glyphs.h"
#include "host/key_names.h"
#include "host/palette.h"
#include "host/screen_picture.h"

namespace quib {

namespace {

// Every letter for the initials and the play keys, the menus' digits, the
// escape key "+", backspace to start the initials again, and Space. The
// labels of the last two are code page 437's left arrow and "SP".
struct PickerKey {
  std::string_view name;   // as a script names it
  std::string_view label;  // as the picker shows it
};
constexpr std::array<std::array<PickerKey, KeyPicker::kColumns>, KeyPicker::kRows> kGrid{{
    {{{"A", "A"},
      {"B", "B"},
      {"C", "C"},
      {"D", "D"},
      {"E", "E"},
      {"F", "F"},
      {"G", "G"},
      {"H", "H"},
      {"I", "I"},
      {"J", "J"},
      {"K", "K"},
      {"L", "L"},
      {"M", "M"}}},
    {{{"N", "N"},
      {"O", "O"},
      {"P", "P"},
      {"Q", "Q"},
      {"R", "R"},
      {"S", "S"},
      {"T", "T"},
      {"U", "U"},
      {"V", "V"},
      {"W", "W"},
      {"X", "X"},
      {"Y", "Y"},
      {"Z", "Z"}}},
    {{{"1", "1"},
      {"2", "2"},
      {"3", "3"},
      {"4", "4"},
      {"5", "5"},
      {"6", "6"},
      {"7", "7"},
      {"8", "8"},
      {"9", "9"},
      {"0", "0"},
      {"+", "+"},
      {"Backspace", "\x1B"},
      {"Space", "SP"}}},
}};

// The picker's box in picture pixels of the play screen's width: a line
// across the top, then the rows of keys, each key a slot of 22 x 12 pixels
// on a pitch of 24 x 13.
constexpr int kFirstSlotX = 5;
constexpr int kFirstSlotY = 161;
constexpr int kSlotWidth = 22;
constexpr int kSlotHeight = 12;
constexpr int kPitchX = 24;
constexpr int kPitchY = 13;

constexpr Rgb kBoxColour = kRgbi[0];
constexpr Rgb kLineColour = kRgbi[3];
constexpr Rgb kSlotColour = kRgbi[1];
constexpr Rgb kLabelColour = kRgbi[11];
constexpr Rgb kChosenSlotColour = kRgbi[15];
constexpr Rgb kChosenLabelColour = kRgbi[1];

constexpr int kPlayWidth = 320;
constexpr int kPictureHeight = 200;

// Paints picture pixels given in play-screen units; the text screen's
// picture has twice as many columns, each half as wide.
class Painter {
 public:
  explicit Painter(Picture& picture) : picture_(picture), across_(picture.width / kPlayWidth) {}

  void fill(int x, int y, int width, int height, Rgb colour) {
    for (int row = y; row < y + height; ++row) {
      for (int column = x * across_; column < (x + width) * across_; ++column) set(column, row, colour);
    }
  }

  void glyph(int x, int y, std::uint8_t code, Rgb colour) {
    for (int row = 0; row < 8; ++row) {
      const std::uint8_t bits = glyphRow(code, row);
      for (int k = 0; k < 8; ++k) {
        if ((bits & (0x80 >> k)) != 0) fill(x + k, y + row, 1, 1, colour);
      }
    }
  }

 private:
  void set(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    const auto at = static_cast<std::size_t>((y * picture_.width + x) * 3);
    picture_.rgb[at] = colour.r;
    picture_.rgb[at + 1] = colour.g;
    picture_.rgb[at + 2] = colour.b;
  }

  Picture& picture_;
  int across_;
};

}  // namespace

void KeyPicker::move(Step step) {
  switch (step) {
    case Step::Up: row_ = (row_ + kRows - 1) % kRows; break;
    case Step::Down: row_ = (row_ + 1) % kRows; break;
    case Step::Left: column_ = (column_ + kColumns - 1) % kColumns; break;
    case Step::Right: column_ = (column_ + 1) % kColumns; break;
  }
}

std::optional<KeyPress> KeyPicker::choose() {
  if (!open_) return std::nullopt;
  open_ = false;
  return keyAt(row_, column_);
}

bool KeyPicker::pointAt(double across, double down) {
  if (!open_) return false;
  const double x = across * kPlayWidth - kFirstSlotX;
  const double y = down * kPictureHeight - kFirstSlotY;
  if (x < 0 || y < 0) return false;
  const int column = static_cast<int>(x) / kPitchX;
  const int row = static_cast<int>(y) / kPitchY;
  // Between two keys is no key at all: a touch there chooses nothing.
  if (column >= kColumns || row >= kRows || x - column * kPitchX >= kSlotWidth || y - row * kPitchY >= kSlotHeight) {
    return false;
  }
  row_ = row;
  column_ = column;
  return true;
}

KeyPress KeyPicker::keyAt(int row, int column) {
  return keyFromName(kGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].name).value_or(KeyPress{});
}

std::string_view KeyPicker::labelAt(int row, int column) {
  return kGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].label;
}

void KeyPicker::drawOver(Picture& picture) const {
  if (!open_ || picture.width < kPlayWidth || picture.height != kPictureHeight) return;
  Painter paint(picture);
  paint.fill(0, kTop, kPlayWidth, kPictureHeight - kTop, kBoxColour);
  paint.fill(0, kTop, kPlayWidth, 1, kLineColour);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const bool chosen = row == row_ && column == column_;
      const int x = kFirstSlotX + column * kPitchX;
      const int y = kFirstSlotY + row * kPitchY;
      paint.fill(x, y, kSlotWidth, kSlotHeight, chosen ? kChosenSlotColour : kSlotColour);
      const std::string_view label = labelAt(row, column);
      int at = x + (kSlotWidth - 8 * static_cast<int>(label.size())) / 2;
      for (const char c : label) {
        paint.glyph(at, y + 2, static_cast<std::uint8_t>(c), chosen ? kChosenLabelColour : kLabelColour);
        at += 8;
      }
    }
  }
}

}  // namespace quib
