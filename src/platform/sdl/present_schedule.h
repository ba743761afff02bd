#pragma once

#include <cstdint>
#include <optional>

#include "host/time.h"

namespace quib {

// When a window shows what the game drew. The game draws 70 frames a second;
// a display shows a new picture at each of its refreshes (60 a second on most).
// A picture that changed is shown at the first refresh after it was drawn, so
// that motion steps at every refresh and a key's effect waits at most one
// refresh for the window.
//
// The refreshes are an absolute schedule from the display's rate: refresh k
// falls at phase + k / rate, so the schedule never drifts however late a
// picture is shown. The phase is the first picture's. A renderer that waits
// for the refresh itself is given each picture shortly before the refresh it
// is due at; a present that waited for most of a refresh had missed the
// display's real one and returned just after the next, which sets the phase
// afresh. (Some drivers only say they wait; their presents never take that
// long, and the schedule stays as it is.) Every frame shows each changed
// picture at once.
class PresentSchedule {
 public:
  enum class Mode { Refresh, EveryFrame };
  // A renderer that waits for the refresh is given the picture this long
  // before it, so that it does not miss it and wait a refresh more.
  static constexpr Nanos kVsyncMargin = 2 * kMillisecond;

  // `millihertz`: the display's refresh rate; `vsync`: the present waits for
  // the refresh itself. The schedule's phase is `wall`.
  PresentSchedule(Nanos wall, int millihertz, bool vsync, Mode mode);

  // The display changed its rate (or the window moved to another display):
  // the schedule starts again at `wall`.
  void setRate(Nanos wall, int millihertz);

  // The game may have drawn a new picture by `wall`. The earliest such
  // moment since the last picture shown counts.
  void drawn(Nanos wall);
  // When the window is to show the picture drawn (the first one at once);
  // none when nothing is waiting.
  std::optional<Nanos> due() const;
  // The picture was shown: the present began at `began` and returned at `wall`.
  void shown(Nanos wall, Nanos began);
  void shown(Nanos wall) { shown(wall, wall); }
  // The window looked at the due moment and found the picture as shown.
  void unchanged() { drawnAt_.reset(); }

  // How long the pictures shown so far waited for the window after they
  // were drawn: counted from the first drawing each shows (a picture may
  // carry two frames of the game), and from the last.
  struct Waits {
    std::int64_t pictures = 0;
    Nanos total = 0;
    Nanos longest = 0;
    Nanos totalFromLast = 0;
  };
  const Waits& waits() const { return waits_; }

  // The first refresh at or after `wall`.
  Nanos refreshAtOrAfter(Nanos wall) const;
  Nanos period() const;
  int millihertz() const { return millihertz_; }
  Mode mode() const { return mode_; }

 private:
  Nanos refresh(std::int64_t k) const;
  std::int64_t refreshIndexAtOrAfter(Nanos wall) const;
  std::int64_t dueIndex() const;

  Nanos phase_;
  int millihertz_;
  bool vsync_;
  Mode mode_;
  std::optional<Nanos> drawnAt_;
  Nanos lastDrawnAt_ = 0;
  // The last refresh that was given a picture; a second picture waits for the next.
  std::optional<std::int64_t> lastShown_;
  Waits waits_;
};

// A display's rate as SDL gives it (whole hertz, 0 when unknown), in
// millihertz: 60 Hz when unknown.
int refreshMillihertz(int hertz);

}  // namespace quib
