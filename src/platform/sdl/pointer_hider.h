#pragma once

#include "host/time.h"

namespace quib {

// Whether the mouse pointer shows over the window. The game has no use for
// it: it hides in full screen, and in a window two seconds after the mouse
// last moved; a movement shows it again in a window.
class PointerHider {
 public:
  static constexpr Nanos kStillFor = 2 * kSecond;

  explicit PointerHider(Nanos wall) : movedAt_(wall) {}

  void moved(Nanos wall) { movedAt_ = wall; }
  void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
  bool visible(Nanos wall) const { return !fullScreen_ && wall - movedAt_ < kStillFor; }
  // When the pointer is next to hide, if it shows at `wall`.
  Nanos hidesAt() const { return movedAt_ + kStillFor; }

 private:
  Nanos movedAt_;
  bool fullScreen_ = false;
};

}  // namespace quib
