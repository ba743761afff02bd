#include "platform/sdl/present_schedule.h"

#include <algorithm>

namespace quib {

namespace {

__extension__ using Wide = __int128;

constexpr Wide kPicoPerSecond = static_cast<Wide>(kSecond) * 1000;

// Division rounding towards minus infinity, for moments before the phase.
Wide floorDivide(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int refreshMillihertz(int hertz) { return hertz > 0 ? hertz * 1000 : 60'000; }

PresentSchedule::PresentSchedule(Nanos wall, int millihertz, bool vsync, Mode mode)
    : phase_(wall), millihertz_(std::max(1000, millihertz)), vsync_(vsync), mode_(mode) {}

void PresentSchedule::setRate(Nanos wall, int millihertz) {
  phase_ = wall;
  millihertz_ = std::max(1000, millihertz);
  lastShown_.reset();
}

Nanos PresentSchedule::period() const { return refresh(1) - phase_; }

Nanos PresentSchedule::refresh(std::int64_t k) const {
  return phase_ + static_cast<Nanos>(floorDivide(static_cast<Wide>(k) * kPicoPerSecond, millihertz_));
}

std::int64_t PresentSchedule::refreshIndexAtOrAfter(Nanos wall) const {
  // The smallest k with refresh(k) >= wall.
  const Wide scaled = static_cast<Wide>(wall - phase_) * millihertz_;
  std::int64_t k = static_cast<std::int64_t>(floorDivide(scaled, kPicoPerSecond));
  while (refresh(k) < wall) ++k;
  while (refresh(k - 1) >= wall) --k;
  return k;
}

Nanos PresentSchedule::refreshAtOrAfter(Nanos wall) const { return refresh(refreshIndexAtOrAfter(wall)); }

void PresentSchedule::drawn(Nanos wall) {
  if (!drawnAt_) drawnAt_ = wall;
  lastDrawnAt_ = wall;
}

// The refresh the picture drawn is for: the first at or after it was drawn
// (for a renderer that waits, early enough to be given it), and never one
// that has had its picture.
std::int64_t PresentSchedule::dueIndex() const {
  const std::int64_t k = refreshIndexAtOrAfter(vsync_ ? *drawnAt_ + kVsyncMargin : *drawnAt_);
  return lastShown_ ? std::max(k, *lastShown_ + 1) : k;
}

std::optional<Nanos> PresentSchedule::due() const {
  if (!drawnAt_) return std::nullopt;
  // The window's first picture has no earlier one to keep step with: at once.
  if (mode_ == Mode::EveryFrame || waits_.pictures == 0) return drawnAt_;
  if (vsync_) return refresh(dueIndex()) - kVsyncMargin;
  return refresh(dueIndex());
}

void PresentSchedule::shown(Nanos wall, Nanos began) {
  const bool first = waits_.pictures == 0;
  if (drawnAt_) {
    ++waits_.pictures;
    waits_.total += wall - *drawnAt_;
    waits_.longest = std::max(waits_.longest, wall - *drawnAt_);
    waits_.totalFromLast += wall - lastDrawnAt_;
  }
  if (mode_ == Mode::Refresh && vsync_ && wall - began >= period() / 2) {
    // The present waited for most of a refresh: the schedule was out of step
    // with the display, and the present returned just after a real refresh.
    phase_ = wall;
    lastShown_ = 0;
  } else if (mode_ == Mode::Refresh && drawnAt_) {
    // The refresh given, or when shown late (the game or the machine was
    // busy) the one that has passed: the next picture may take the next one.
    const std::int64_t passed = refreshIndexAtOrAfter(wall + 1) - 1;
    lastShown_ = first ? passed : std::max(dueIndex(), passed);
  }
  drawnAt_.reset();
}

}  // namespace quib
