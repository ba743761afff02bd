/*
 * Keeps the waiting presses in a ring, oldest at head_.
 */
#include "host/keyboard.h"

namespace quib {

bool KeyBuffer::push(KeyPress key) {
  if (count_ == kCapacity) return false;
  // With head_ 13 and count_ 4 the press goes to slot 2.
  keys_[static_cast<unsigned>((head_ + count_) % kCapacity)] = key;
  ++count_;
  return true;
}

std::optional<KeyPress> KeyBuffer::pop() {
  if (count_ == 0) return std::nullopt;
  const KeyPress key = keys_[static_cast<unsigned>(head_)];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace quib
