#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "host/platform.h"

namespace quib {

// The speaker as a stream of samples: square waves placed on the sample line
// at their emulated times. A tone after silence starts `lead` samples after
// the next one rendered, so that the tones after it, which keep their emulated
// distance from it, still lie ahead of the samples when they arrive a little
// late: a run of tones plays back to back without gaps. A sound device that
// knows where its samples stand gives each tone the place it wants instead,
// and the tones keep their emulated distances across silences as well. The level rises and
// falls over about a millisecond where sound meets silence, so tones start and
// stop without clicks; between two abutting tones the wave goes on in phase.
// It knows nothing of a sound device: a window feeds one from it as the
// device asks, and a WAV file is rendered from it ahead of time.
class ToneSynth {
 public:
  // The level at full volume, well clear of clipping.
  static constexpr std::int16_t kAmplitude = 6000;

  // `volume` from 0 (silent) to 100 (kAmplitude).
  ToneSynth(int sampleRate, int lead, int volume = 100);

  void add(const Tone& tone);
  // Places the tone at its emulated distance from the tones before it, even
  // after a silence, so that a run of short tones with rests between them
  // (a sweep) keeps its steps to the sample. `wanted` is the sample at which
  // the device would sound it now. The time line is laid afresh at `wanted`
  // for a tone whose place has been rendered or lies too far ahead, and after
  // a silence of kResyncAfter, when the place has wandered more than
  // kDriftTolerance from `wanted` (the device's clock and the wall clock part
  // slowly), so that the latency stays what it was set to.
  void add(const Tone& tone, std::int64_t wanted);
  void render(std::span<std::int16_t> out);
  // The samples rendered so far.
  std::int64_t position() const { return position_; }

  static constexpr Nanos kResyncAfter = 250 * kMillisecond;
  static constexpr Nanos kDriftTolerance = 2 * kMillisecond;

 private:
  void place(const Tone& tone, std::int64_t wanted, Nanos resyncAfter, std::int64_t tolerance);

  struct Scheduled {
    double hertz;  // 0 for a rest
    std::int64_t first;
    std::int64_t end;
  };

  std::int64_t samplesIn(Nanos length) const;

  int rate_;
  int lead_;
  int rampSamples_;
  int amplitude_;
  std::deque<Scheduled> queue_;
  std::int64_t position_ = 0;            // samples rendered so far
  std::int64_t runEnd_ = INT64_MIN / 2;  // the end of the last tone placed; none yet
  bool anchored_ = false;
  std::int64_t anchorSample_ = 0;
  Nanos anchorTime_ = 0;
  Nanos lastEnd_ = 0;  // the emulated end of the last tone placed
  double phase_ = 0;   // 0 to 1 through one period
  double hertz_ = 0;   // the frequency sounding, kept while the level falls
  int gain_ = 0;       // 0 to rampSamples_
};

}  // namespace quib
