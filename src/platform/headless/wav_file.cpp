#include "platform/headless/wav_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/file_calls.h"
#include "host/tone_synth.h"

namespace quib {

namespace {

// A RIFF chunk's size is 32 bits: about twelve hours of sound.
constexpr std::int64_t kLargestData = 0xFFFFFFFFLL - 36;
// The synthesis fades a tone out over a millisecond after its end.
constexpr Nanos kFade = kMillisecond;

std::int64_t sampleAt(Nanos t) {
  __extension__ using Wide = __int128;
  return static_cast<std::int64_t>((static_cast<Wide>(t) * kWavRate + kSecond / 2) / kSecond);
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

std::vector<std::uint8_t> header(std::uint32_t dataBytes) {
  std::vector<std::uint8_t> out;
  putTag(out, "RIFF");
  putWord(out, 36 + dataBytes, 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putWord(out, 16, 4);
  putWord(out, 1, 2);  // PCM
  putWord(out, 1, 2);  // mono
  putWord(out, kWavRate, 4);
  putWord(out, kWavRate * 2, 4);  // bytes a second
  putWord(out, 2, 2);             // bytes a sample
  putWord(out, 16, 2);            // bits a sample
  putTag(out, "data");
  putWord(out, dataBytes, 4);
  return out;
}

class WavWriter {
 public:
  explicit WavWriter(const std::filesystem::path& file)
      : file_(file), out_(std::fopen(systemName(file).c_str(), "wb")) {
    if (out_ == nullptr) fail(errno);
  }
  ~WavWriter() {
    if (out_ != nullptr) std::fclose(out_);
  }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void put(const std::vector<std::uint8_t>& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) fail(errno);
  }

  // Renders the synthesis on until sample `end`, in blocks.
  void renderUntil(ToneSynth& synth, std::int64_t end) {
    std::array<std::int16_t, 4096> samples{};
    std::vector<std::uint8_t> bytes;
    while (written_ < end) {
      const auto count = static_cast<std::size_t>(std::min<std::int64_t>(end - written_, samples.size()));
      synth.render(std::span(samples.data(), count));
      bytes.clear();
      for (std::size_t i = 0; i < count; ++i) putWord(bytes, static_cast<std::uint16_t>(samples[i]), 2);
      put(bytes);
      written_ += static_cast<std::int64_t>(count);
    }
  }

  void close() {
    const bool flushed = std::fflush(out_) == 0 && !std::ferror(out_);
    const int flushError = errno;
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (!flushed) fail(flushError);
    if (!closed) fail(errno);
  }

 private:
  [[noreturn]] void fail(int error) const {
    throw FatalError("quibroll: cannot write the sound file " + file_.string() + ": " + std::strerror(error));
  }

  std::filesystem::path file_;
  std::FILE* out_;
  std::int64_t written_ = 0;
};

}  // namespace

void writeWav(const std::filesystem::path& file, std::span<const Tone> tones, Nanos end, int volume) {
  for (const Tone& tone : tones) end = std::max(end, tone.start + tone.length + kFade);
  const std::int64_t samples = sampleAt(std::max<Nanos>(end, 0));
  if (samples * 2 > kLargestData) {
    throw FatalError("quibroll: cannot write the sound file " + file.string() +
                     ": the run is too long for a WAV file (about twelve hours at most)");
  }
  WavWriter out(file);
  out.put(header(static_cast<std::uint32_t>(samples * 2)));
  // Without a lead each tone starts on the sample of its own time: the
  // samples up to it are rendered before it is given to the synthesis.
  ToneSynth synth(kWavRate, 0, volume);
  for (const Tone& tone : tones) {
    out.renderUntil(synth, sampleAt(tone.start));
    synth.add(tone);
  }
  out.renderUntil(synth, samples);
  out.close();
}

}  // namespace quib
