// The sound of a headless run, read back from the WAV file it wrote: the
// title's tick, the bounces and the rising sweep of a hole end, each found by
// its frequency and length in the samples alone.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace quib {
namespace {

using testing::ProgramRun;

constexpr double kTickMs = 65536.0 / 1193182.0 * 1000.0;
// The synthesis fades each tone out over a millisecond after its end.
constexpr double kFadeMs = 1.0;

struct Wav {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

std::uint32_t word(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// A plain PCM WAV file: RIFF, WAVE, a fmt chunk and a data chunk.
Wav readWav(const std::string& bytes) {
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << "not a RIFF WAVE file";
    return wav;
  }
  EXPECT_EQ(word(bytes, 4, 4), bytes.size() - 8) << "RIFF size";
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string tag = bytes.substr(at, 4);
    const std::uint32_t size = word(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (tag == "fmt ") {
      EXPECT_EQ(word(bytes, body, 2), 1u) << "PCM";
      wav.channels = static_cast<int>(word(bytes, body + 2, 2));
      wav.rate = static_cast<int>(word(bytes, body + 4, 4));
      wav.bits = static_cast<int>(word(bytes, body + 14, 2));
      EXPECT_EQ(word(bytes, body + 8, 4), static_cast<std::uint32_t>(wav.rate * wav.channels * wav.bits / 8));
      EXPECT_EQ(word(bytes, body + 12, 2), static_cast<std::uint32_t>(wav.channels * wav.bits / 8));
    }
    if (tag == "data") {
      EXPECT_EQ(body + size, bytes.size()) << "the data chunk ends the file";
      for (std::size_t i = body; i + 1 < body + size; i += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(word(bytes, i, 2)));
      }
    }
    at = body + size + (size & 1);
  }
  return wav;
}

// A tone found in the samples: its frequency from the mean length of its
// whole half periods.
struct FoundTone {
  double hertz = 0;
};

// A stretch of sound between silences, and the tones that sound in it back
// to back (each found where the length of the half periods changes).
struct Burst {
  double startMs = 0;
  double lengthMs = 0;
  std::vector<FoundTone> tones;
};

std::vector<Burst> burstsOf(const Wav& wav) {
  std::vector<Burst> bursts;
  const auto& s = wav.samples;
  const double perMs = wav.rate / 1000.0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && s[end] != 0) ++end;
    std::vector<std::size_t> changes;
    for (std::size_t k = i + 1; k < end; ++k) {
      if ((s[k - 1] > 0) != (s[k] > 0)) changes.push_back(k);
    }
    // Runs of half periods of one length; a single half period between two
    // runs straddles the change from one tone to the next.
    std::vector<std::vector<double>> runs;
    for (std::size_t k = 1; k < changes.size(); ++k) {
      const double half = static_cast<double>(changes[k] - changes[k - 1]);
      if (!runs.empty()) {
        double mean = 0;
        for (const double h : runs.back()) mean += h;
        mean /= static_cast<double>(runs.back().size());
        if (std::abs(half - mean) <= std::max(2.0, 0.03 * mean)) {
          runs.back().push_back(half);
          continue;
        }
      }
      runs.push_back({half});
    }
    Burst burst{static_cast<double>(i) / perMs, static_cast<double>(end - i) / perMs, {}};
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const bool inner = r > 0 && r + 1 < runs.size();
      if (inner && runs[r].size() == 1) continue;
      double mean = 0;
      for (const double h : runs[r]) mean += h;
      mean /= static_cast<double>(runs[r].size());
      burst.tones.push_back(FoundTone{wav.rate / (2 * mean)});
    }
    bursts.push_back(burst);
    i = end;
  }
  return bursts;
}

std::string describe(const std::vector<Burst>& bursts) {
  std::string text;
  for (const Burst& b : bursts) {
    text += std::to_string(b.startMs) + " ms, " + std::to_string(b.lengthMs) + " ms:";
    for (const FoundTone& t : b.tones) text += " " + std::to_string(static_cast<int>(std::lround(t.hertz))) + " Hz";
    text += "\n";
  }
  return text;
}

// The title, the instructions left with G, a six-hole course, a key to begin,
// six seconds of play and the hole forfeited: its end plays the sweep.
constexpr const char* kTitleAndAHoleEnd =
    "clock 12:00:00\n"
    "wait 12s\nkey G\n"
    "wait 2s\nkey 1\n"
    "wait 3s\nkey Space\n"
    "wait 6s\nkey N\n"
    "wait 1s\nkey Y\n"
    "wait 4s\nquit\n";
constexpr double kBeginMs = 17000;
constexpr double kForfeitMs = 23000;
constexpr double kQuitMs = 28000;

class WavSound : public ::testing::Test {
 protected:
  Wav record(const std::string& extra = "") {
    program.write("hole.txt", kTitleAndAHoleEnd);
    const ProgramRun::Outcome outcome = program.run("--headless --script hole.txt --wav sound.wav " + extra);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    return readWav(ProgramRun::contentsOf(program.directory() / "sound.wav"));
  }

  ProgramRun program;
};

TEST_F(WavSound, IsMonoSixteenBitPcmAsLongAsTheRun) {
  const Wav wav = record();
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_TRUE(wav.rate == 44100 || wav.rate == 48000) << wav.rate;
  ASSERT_GT(wav.rate, 0);
  EXPECT_NEAR(static_cast<double>(wav.samples.size()) / wav.rate * 1000, kQuitMs, 1.5);
}

TEST_F(WavSound, PlaysTheTitleTickTheBouncesAndTheRisingSweep) {
  const Wav wav = record();
  const std::vector<Burst> bursts = burstsOf(wav);
  SCOPED_TRACE(describe(bursts));
  const auto lengthFits = [](const Burst& b, double tonesOfTicks) {
    return std::abs(b.lengthMs - (tonesOfTicks * kTickMs + kFadeMs)) <= 0.5;
  };

  // Before the first hole begins: the title's one tick of 1000 Hz, nine
  // seconds in, and nothing else.
  std::size_t next = 0;
  ASSERT_FALSE(bursts.empty());
  EXPECT_NEAR(bursts[0].startMs, 9000, 500);
  ASSERT_EQ(bursts[0].tones.size(), 1u);
  EXPECT_NEAR(bursts[0].tones[0].hertz, 1000, 10);
  EXPECT_TRUE(lengthFits(bursts[0], 1)) << bursts[0].lengthMs;
  ++next;
  ASSERT_LT(next, bursts.size());
  EXPECT_GT(bursts[next].startMs, kBeginMs);

  // During play the bounces: 500 Hz, half a tick each, run together when
  // one bounce follows another before its tone has ended.
  int bounces = 0;
  for (; next < bursts.size() && bursts[next].startMs < kForfeitMs; ++next) {
    const Burst& b = bursts[next];
    for (const FoundTone& t : b.tones) EXPECT_NEAR(t.hertz, 500, 5) << b.startMs;
    const double halfTicks = std::round((b.lengthMs - kFadeMs) / (kTickMs / 2));
    EXPECT_GE(halfTicks, 1);
    EXPECT_TRUE(lengthFits(b, halfTicks / 2)) << b.startMs << " ms: " << b.lengthMs << " ms";
    bounces += static_cast<int>(halfTicks);
  }
  EXPECT_GE(bounces, 3);

  // The hole end: 36 tones from 100 Hz up to 800 Hz in steps of 20 Hz, each
  // 0.3 tick, a tick apart (two may run together where the first wait of a
  // tick was short).
  std::vector<double> sweep;
  for (; next < bursts.size(); ++next) {
    const Burst& b = bursts[next];
    for (const FoundTone& t : b.tones) sweep.push_back(t.hertz);
    EXPECT_TRUE(lengthFits(b, 0.3 * static_cast<double>(b.tones.size())))
        << b.startMs << " ms: " << b.lengthMs << " ms, " << b.tones.size() << " tones";
    if (next + 1 < bursts.size()) {
      EXPECT_LE(bursts[next + 1].startMs - b.startMs, static_cast<double>(b.tones.size()) * kTickMs + 1);
    }
  }
  ASSERT_EQ(sweep.size(), 36u);
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const double wanted = 100.0 + 20.0 * static_cast<double>(i);
    EXPECT_NEAR(sweep[i], wanted, wanted * 0.015) << "tone " << i;
  }
}

TEST_F(WavSound, TheVolumeAndMuteSetTheLevelAndNothingElse) {
  const auto peak = [](const Wav& wav) {
    int highest = 0;
    for (const std::int16_t s : wav.samples) highest = std::max(highest, std::abs(static_cast<int>(s)));
    return highest;
  };
  const Wav full = record();
  const Wav half = record("--volume 50");
  const Wav muted = record("--volume 80 --mute");
  EXPECT_GT(peak(full), 1000);
  EXPECT_LE(std::abs(peak(half) - peak(full) / 2), 1) << peak(half) << " against " << peak(full);
  EXPECT_EQ(peak(muted), 0);
  // The game's timing is the same: the runs are equally long and the sound,
  // where there is any, at the same places.
  EXPECT_EQ(half.samples.size(), full.samples.size());
  EXPECT_EQ(muted.samples.size(), full.samples.size());
  ASSERT_EQ(half.samples.size(), full.samples.size());
  for (std::size_t i = 0; i < full.samples.size(); ++i) {
    ASSERT_EQ(half.samples[i] == 0, full.samples[i] == 0) << i;
  }
}

TEST_F(WavSound, AFileThatCannotBeWrittenEndsTheRunWithStatusOne) {
  program.write("quit.txt", "quit\n");
  const ProgramRun::Outcome outcome = program.run("--headless --script quit.txt --wav no/such/folder/sound.wav");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("cannot write the sound file no/such/folder/sound.wav"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace quib
