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

// The first sample of each stretch of sound after silence.
std::vector<int> onsets(const std::vector<std::int16_t>& wave) {
  std::vector<int> found;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    if (wave[i] != 0 && (i == 0 || wave[i - 1] == 0)) found.push_back(static_cast<int>(i));
  }
  return found;
}

// A sound device as a window drives it: it takes `buffer` samples at a time,
// its clock `slower` times as slow as the wall clock, and each tone is given
// when its emulated time comes, wanted `latency` samples after the sample the
// device is taking at that moment (from the last fill and the wall clock).
std::vector<std::int16_t> playOnADevice(ToneSynth& synth, const std::vector<Tone>& tones, int buffer, double slower,
                                        int latency, Nanos length) {
  std::vector<std::int16_t> wave;
  std::size_t next = 0;
  const double fillWall = static_cast<double>(buffer) * kSecond / kRate * slower;
  std::int64_t fillPosition = 0;
  for (int fill = 0; static_cast<double>(fill) * fillWall < static_cast<double>(length); ++fill) {
    const double wall = fill * fillWall;
    const double nextWall = wall + fillWall;
    fillPosition = synth.position();
    const auto part = render(synth, buffer);
    wave.insert(wave.end(), part.begin(), part.end());
    // The tones that come before the device's next fill.
    while (next < tones.size() && static_cast<double>(tones[next].start) < nextWall) {
      const double since = static_cast<double>(tones[next].start) - wall;
      const auto taking = fillPosition + static_cast<std::int64_t>(since * kRate / kSecond / slower);
      synth.add(tones[next], taking + latency);
      ++next;
    }
  }
  return wave;
}

TEST(ToneSynthOnADevice, ASweepWithRestsKeepsItsStepsToTheSample) {
  // The hole's falling sweep: 46 tones of 0.2 tick, one a tick.
  std::vector<Tone> sweep;
  for (int i = 0; i < 46; ++i) {
    sweep.push_back(Tone{static_cast<std::int16_t>(1000 - 20 * i), tickBoundary(20 + i), ticksToNanos(0.2)});
  }
  // A device as fast as the wall clock, one 1 % slow (SDL's disk driver is
  // about that), and one a little fast, as a sound card's own clock may be.
  for (const double slower : {1.0, 1.01, 0.998}) {
    SCOPED_TRACE(slower);
    ToneSynth synth(kRate, 512);
    const auto wave = playOnADevice(synth, sweep, 512, slower, 1024, tickBoundary(70));
    const std::vector<int> found = onsets(wave);
    ASSERT_EQ(found.size(), sweep.size());
    for (std::size_t i = 1; i < found.size(); ++i) {
      // Where the emulated time line puts it, to the sample: not where the
      // device's buffers happen to begin.
      const Nanos since = sweep[i].start - sweep[0].start;
      const auto exact = static_cast<int>((since * kRate + kSecond / 2) / kSecond);
      EXPECT_EQ(found[i] - found[0], exact) << "tone " << i;
    }
    // The first starts where it was wanted: the latency after the sample
    // the device was taking.
    const double due = static_cast<double>(sweep[0].start) * kRate / kSecond / slower;
    EXPECT_NEAR(found[0], due + 1024, 2);
  }
}

TEST(ToneSynthOnADevice, AfterALongRestTheLatencyIsSetRightAgain) {
  ToneSynth synth(kRate, 512);
  // Two tones 2 s apart on a device 1 % slow: by the second the time line
  // has wandered 20 ms from the device, and the rest lets it start afresh.
  const std::vector<Tone> tones{Tone{500, 100 * ms, 10 * ms}, Tone{500, 2100 * ms, 10 * ms},
                                Tone{500, 2200 * ms, 10 * ms}};
  const auto wave = playOnADevice(synth, tones, 512, 1.01, 1024, 2500 * ms);
  const std::vector<int> found = onsets(wave);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_NEAR(found[1], 2100.0 * kRate / 1000 / 1.01 + 1024, 2);
  // A rest shorter than kResyncAfter keeps the time line.
  EXPECT_EQ(found[2] - found[1], 100 * kRate / 1000);
}

TEST(ToneSynthOnADevice, AToneWantedInThePastStartsAtTheNextSample) {
  ToneSynth synth(kRate, 512);
  render(synth, 1000);
  synth.add(Tone{500, 0, 10 * ms}, 10);
  const auto wave = render(synth, 1000);
  EXPECT_NE(wave[0], 0);
}

}  // namespace
}  // namespace quib
