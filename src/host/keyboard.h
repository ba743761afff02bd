#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/time.h"

namespace quib {

// One key press as the PC BIOS reports it: a character code (0 for keys
// without a character) and a scan code, stamped with the emulated time at
// which it entered the buffer.
struct KeyPress {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  Nanos stamp = 0;
  // The host call at that emulated time that brought it, counted from 1 (0:
  // none yet, the key came while the game waited): the game may make several
  // calls at one time, and a key must come back at the same one.
  std::int64_t call = 0;

  bool operator==(const KeyPress&) const = default;
};

// The BIOS keyboard buffer keeps 15 waiting presses; later ones are dropped.
class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;

  bool push(KeyPress key);  // false when the buffer was full and the key was dropped
  std::optional<KeyPress> pop();
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  void clear() { head_ = count_ = 0; }

  // The same presses waiting in the same places.
  bool operator==(const KeyBuffer&) const = default;

 private:
  std::array<KeyPress, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace quib
