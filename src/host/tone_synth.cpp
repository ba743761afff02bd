#include "host/tone_synth.h"

#include <algorithm>

namespace quib {

namespace {

// A tone is never placed further ahead of the samples than this: beyond it the
// sound has lost its place on the emulated time line and starts again from now.
constexpr Nanos kMaxLead = 200 * kMillisecond;

}  // namespace

ToneSynth::ToneSynth(int sampleRate, int lead, int volume)
    : rate_(sampleRate),
      lead_(lead),
      rampSamples_(std::max(1, sampleRate / 1000)),
      amplitude_(kAmplitude * std::clamp(volume, 0, 100) / 100) {}

std::int64_t ToneSynth::samplesIn(Nanos length) const {
  __extension__ using Wide = __int128;
  const Wide samples = static_cast<Wide>(length) * rate_;
  return static_cast<std::int64_t>((samples + kSecond / 2) / kSecond);
}

void ToneSynth::add(const Tone& tone) { place(tone, position_ + lead_, 0, 0); }

void ToneSynth::add(const Tone& tone, std::int64_t wanted) {
  place(tone, std::max(wanted, position_), kResyncAfter, samplesIn(kDriftTolerance));
}

void ToneSynth::place(const Tone& tone, std::int64_t wanted, Nanos resyncAfter, std::int64_t tolerance) {
  if (tone.length <= 0) return;
  std::int64_t first = anchorSample_ + samplesIn(tone.start - anchorTime_);
  // A tone whose place has been rendered already (the sound device's clock
  // runs a little faster than the wall clock) or lies too far ahead starts a
  // new run where it is wanted, rather than losing its beginning and leaving
  // the tones after it short of time as well.
  // Without a device that knows its place, a run ends once its samples
  // have been rendered; with one, after a long enough rest on the time line.
  const bool afterSilence = resyncAfter > 0 ? tone.start - lastEnd_ > resyncAfter : runEnd_ + lead_ < position_;
  const bool wandered = afterSilence && (first > wanted + tolerance || first < wanted - tolerance);
  if (!anchored_ || first < position_ || first > wanted + samplesIn(kMaxLead) || wandered) {
    first = wanted;
    anchored_ = true;
    anchorSample_ = first;
    anchorTime_ = tone.start;
  }
  first = std::max(first, runEnd_);
  runEnd_ = first + samplesIn(tone.length);
  lastEnd_ = tone.start + tone.length;
  // The PC's speaker cannot sound what the samples cannot carry: such a tone rests.
  const bool audible = tone.hertz > 0 && 2 * tone.hertz < rate_;
  queue_.push_back(Scheduled{audible ? static_cast<double>(tone.hertz) : 0.0, first, runEnd_});
}

void ToneSynth::render(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    while (!queue_.empty() && queue_.front().end <= position_) queue_.pop_front();
    const bool sounding = !queue_.empty() && queue_.front().first <= position_ && queue_.front().hertz > 0;
    if (sounding) {
      hertz_ = queue_.front().hertz;
      gain_ = std::min(gain_ + 1, rampSamples_);
    } else {
      gain_ = std::max(gain_ - 1, 0);
    }
    if (gain_ == 0) {
      sample = 0;
    } else {
      const int level = amplitude_ * gain_ / rampSamples_;
      sample = static_cast<std::int16_t>(phase_ < 0.5 ? level : -level);
      phase_ += hertz_ / rate_;
      phase_ -= static_cast<int>(phase_);
    }
    ++position_;
  }
}

}  // namespace quib
