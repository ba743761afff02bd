#include "host/tone_synth.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace quib {
namespace {

constexpr int kRate = 48000;
constexpr int kLead = 480;
constexpr int kRamp = kRate / 1000;
constexpr Nanos ms = kMillisecond;
constexpr int A = ToneSynth::kAmplitude;

std::vector<std::int16_t> render(ToneSynth& synth, int samples) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(samples), 1);
  synth.render(out);
  return out;
}

// Samples of `wave` from `first` up to `end` that are not silent.
int sounding(const std::vector<std::int16_t>& wave, int first, int end) {
  int count = 0;
  for (int i = first; i < end; ++i) count += wave[static_cast<std::size_t>(i)] != 0;
  return count;
}

int signChanges(const std::vector<std::int16_t>& wave, int first, int end) {
  int changes = 0;
  for (int i = first + 1; i < end; ++i) {
    const auto a = wave[static_cast<std::size_t>(i - 1)];
    const auto b = wave[static_cast<std::size_t>(i)];
    changes += (a > 0 && b < 0) || (a < 0 && b > 0);
  }
  return changes;
}

TEST(ToneSynth, SilentWithoutTones) {
  ToneSynth synth(kRate, kLead);
  const auto wave = render(synth, 1000);
  EXPECT_EQ(sounding(wave, 0, 1000), 0);
}

TEST(ToneSynth, PlaysASquareWaveAtItsFrequencyForItsLength) {
  ToneSynth synth(kRate, kLead);
  render(synth, 100);
  synth.add(Tone{440, 3 * kSecond, kSecond});
  const auto wave = render(synth, kLead + kRate + 2 * kRamp);
  const int first = kLead;
  // Nothing before its place, a lead after the samples rendered when it came.
  EXPECT_EQ(sounding(wave, 0, first), 0);
  EXPECT_NE(wave[first], 0);
  // 440 periods in its second: 880 changes of sign.
  EXPECT_NEAR(signChanges(wave, first, first + kRate), 880, 2);
  // Full level once the level has risen.
  for (int i = first + kRamp; i < first + kRate; ++i) ASSERT_EQ(std::abs(wave[i]), A) << i;
  // It falls within a ramp after its end and stays silent.
  EXPECT_EQ(sounding(wave, first + kRate + kRamp, static_cast<int>(wave.size())), 0);
}

TEST(ToneSynth, StartsAndStopsWithoutClicks) {
  ToneSynth synth(kRate, 0);
  synth.add(Tone{500, 0, 20 * ms});
  const auto wave = render(synth, 2000);
  const int end = 20 * kRate / 1000;
  for (int i = 0; i < kRamp; ++i) {
    EXPECT_LE(std::abs(wave[i]), A * (i + 1) / kRamp) << "rise " << i;
    EXPECT_LE(std::abs(wave[end + i]), A * (kRamp - i) / kRamp) << "fall " << i;
  }
}

TEST(ToneSynth, TonesBackToBackPlayWithoutAGap) {
  ToneSynth synth(kRate, kLead);
  synth.add(Tone{400, 0, 50 * ms});
  // The second tone comes while the first is sounding, a little late in
  // wall time: it still starts exactly where the first one ends.
  auto wave = render(synth, kLead + 1000);
  synth.add(Tone{800, 50 * ms, 50 * ms});
  const auto rest = render(synth, kRate / 5);
  wave.insert(wave.end(), rest.begin(), rest.end());
  const int first = kLead;
  const int boundary = first + kRate / 20;
  for (int i = first + kRamp; i < boundary + kRate / 20; ++i) ASSERT_EQ(std::abs(wave[i]), A) << i;
  EXPECT_NEAR(signChanges(wave, boundary, boundary + kRate / 20), 80, 2);
  EXPECT_EQ(sounding(wave, boundary + kRate / 20 + kRamp, static_cast<int>(wave.size())), 0);
}

TEST(ToneSynth, KeepsTheEmulatedDistanceBetweenTonesOfARun) {
  ToneSynth synth(kRate, kLead);
  // Three tones of 0.01 tick, as a rising sweep plays them, then a rest and a
  // tone after it, all given before any sample is rendered.
  const Nanos tiny = ticksToNanos(0.01);
  synth.add(Tone{300, 0, tiny});
  synth.add(Tone{310, tiny, tiny});
  synth.add(Tone{320, 2 * tiny, tiny});
  synth.add(Tone{0, 3 * tiny, 10 * ms});
  synth.add(Tone{330, 3 * tiny + 10 * ms, 10 * ms});
  const auto wave = render(synth, kRate / 10);
  const int sweepEnd = kLead + static_cast<int>(3 * tiny * kRate / kSecond);
  const int later = sweepEnd + 10 * kRate / 1000;
  EXPECT_EQ(sounding(wave, kLead, sweepEnd), sweepEnd - kLead);
  EXPECT_EQ(sounding(wave, sweepEnd + kRamp, later), 0);
  EXPECT_NE(wave[later], 0);
  EXPECT_EQ(sounding(wave, later + 10 * kRate / 1000 + kRamp, kRate / 10), 0);
}

TEST(ToneSynth, ATonePastItsPlaceStartsAgainFromNow) {
  ToneSynth synth(kRate, kLead);
  synth.add(Tone{400, 0, 10 * ms});
  render(synth, kRate);
  // Next on the emulated time line, but long after the samples of the first
  // one were played: it begins a new run rather than being cut away.
  synth.add(Tone{400, 10 * ms, 10 * ms});
  const auto wave = render(synth, kRate / 10);
  EXPECT_EQ(sounding(wave, 0, kLead), 0);
  EXPECT_EQ(sounding(wave, kLead, kLead + kRate / 100), kRate / 100);
}

TEST(ToneSynth, ALateToneOfARunKeepsItsWholeLength) {
  ToneSynth synth(kRate, kLead);
  synth.add(Tone{400, 0, 10 * ms});
  // The device has taken the samples a little faster than the wall clock ran:
  // when the next tone comes, its place is already behind.
  render(synth, kLead + kRate / 100 + 100);
  synth.add(Tone{600, 10 * ms, 10 * ms});
  const auto wave = render(synth, kRate / 10);
  EXPECT_EQ(sounding(wave, kRamp, kLead), 0);
  EXPECT_EQ(sounding(wave, kLead, kLead + kRate / 100), kRate / 100);
  EXPECT_NEAR(signChanges(wave, kLead, kLead + kRate / 100), 12, 1);
}

TEST(ToneSynth, SoundsNothingItCannotCarry) {
  ToneSynth synth(kRate, 0);
  synth.add(Tone{30000, 0, 10 * ms});
  synth.add(Tone{0, 10 * ms, 10 * ms});
  synth.add(Tone{440, 20 * ms, 0});
  const auto wave = render(synth, kRate / 10);
  EXPECT_EQ(sounding(wave, 0, kRate / 10), 0);
}

TEST(ToneSynth, TheVolumeScalesTheLevelAndNothingElse) {
  for (const int volume : {0, 25, 100}) {
    SCOPED_TRACE(volume);
    ToneSynth synth(kRate, 0, volume);
    synth.add(Tone{500, 0, 20 * ms});
    const auto wave = render(synth, 2000);
    const int end = 20 * kRate / 1000;
    for (int i = kRamp; i < end; ++i) ASSERT_EQ(std::abs(wave[i]), A * volume / 100) << i;
    if (volume > 0) {
      EXPECT_NEAR(signChanges(wave, 0, end), 20, 1);
    }
    EXPECT_EQ(sounding(wave, end + kRamp, 2000), 0);
  }
}

}  // namespace
}  // namespace quib
