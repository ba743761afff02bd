#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "host/keyboard.h"

namespace quib {

struct Picture;

// The on-screen key picker: for a player without a keyboard, every key the
// game asks for that has no button of its own (the initials above all). It
// opens on a button, its choice moves with the arrows, a button types the
// chosen key, and then it closes by itself. It remembers its last choice, so
// that the next key near it is quick to reach. It knows nothing of any
// device: a window's gamepads, a browser's gamepads or touches move it.
class KeyPicker {
 public:
  static constexpr int kRows = 3;
  static constexpr int kColumns = 13;

  enum class Step { Up, Down, Left, Right };

  bool isOpen() const { return open_; }
  void open() { open_ = true; }
  void close() { open_ = false; }

  // Moves the choice one key; past an edge it comes in again at the other.
  void move(Step step);
  // The chosen key, and the picker closes. Nothing when it is closed.
  std::optional<KeyPress> choose();

  // A touch: the key at a point of the picture, given as fractions of its
  // width and height, becomes the choice. False where no key is drawn there
  // (or the picker is closed), and the choice stays.
  bool pointAt(double across, double down);

  int row() const { return row_; }
  int column() const { return column_; }

  // The key at a place of the grid, and its label on the screen (one or two
  // characters of code page 437).
  static KeyPress keyAt(int row, int column);
  static std::string_view labelAt(int row, int column);

  // Draws the open picker over the bottom of a picture of the PC's screen,
  // in the PC's own characters and colours: three rows of keys across the
  // whole width, the chosen one in white. A closed picker draws nothing; the
  // picture of the game itself (a screenshot, a dump) never holds it.
  void drawOver(Picture& picture) const;

  // The first pixel row of the 200 that an open picker covers, across the
  // whole width of the picture (320 pixels for the play screen, 640 for the
  // text screen).
  static constexpr int kTop = 158;

 private:
  bool open_ = false;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace quib
