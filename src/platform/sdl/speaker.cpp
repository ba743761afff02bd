#include "platform/sdl/speaker.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "platform/sdl/caught_output.h"

namespace quib {

namespace {

constexpr int kRate = 48000;

int samplesIn(Nanos length, int rate) { return static_cast<int>(length * rate / kSecond); }

double millisecondsOf(int samples, int rate) { return 1000.0 * samples / rate; }

// The game's line, with what the sound library wrote folded into it: all of
// it when asked to be verbose, else its first message.
std::string withLibraryNoise(std::string line, const std::string& noise, bool verbose) {
  if (noise.empty()) return line;
  const std::size_t end = noise.find("; ");
  if (verbose || end == std::string::npos) return line + " (" + noise + ")";
  return line + " (" + noise.substr(0, end) + "; more with --verbose)";
}

}  // namespace

Speaker::Speaker(const WindowClock& clock, int volume, std::optional<Nanos> latency, bool verbose) : clock_(clock) {
  if (volume <= 0) {
    description_ = "quibroll: sound: off (volume 0)";
    return;
  }
  CaughtOutput noise;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    const std::string error = SDL_GetError();
    std::fprintf(stderr, "%s\n", withLibraryNoise("quibroll: no sound: " + error, noise.text(), verbose).c_str());
    return;
  }
  // SDL's drivers take buffers of a power of two samples (some fail on
  // others): the largest within half the latency asked.
  const int asked = latency ? static_cast<int>(std::bit_floor(
                                  static_cast<unsigned>(std::clamp(samplesIn(*latency / 2, kRate), 16, 8192))))
                            : kDefaultBuffer;
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(asked);
  wanted.callback = &Speaker::fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  const std::string caught = noise.text();
  if (device_ == 0) {
    const std::string error = SDL_GetError();
    std::fprintf(stderr, "%s\n", withLibraryNoise("quibroll: no sound: " + error, caught, verbose).c_str());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = got.freq;
  buffer_ = got.samples;
  // The device cannot be given a tone sooner than one buffer ahead of what
  // it takes: a latency asked below that is raised to it.
  const int least = buffer_ + samplesIn(kWakeMargin, rate_);
  latency_ = latency ? std::max(samplesIn(*latency, rate_), least) : least;
  synth_ = std::make_unique<ToneSynth>(rate_, latency_, volume);
  char line[200];
  std::snprintf(line, sizeof line, "quibroll: sound: %s, %d Hz, buffers of %d samples (%.1f ms), latency %.1f ms%s",
                SDL_GetCurrentAudioDriver(), rate_, buffer_, millisecondsOf(buffer_, rate_),
                millisecondsOf(latency_, rate_),
                latency && latency_ > samplesIn(*latency, rate_) ? " (the least this device allows)" : "");
  description_ = withLibraryNoise(line, caught, true);
  fillWall_ = clock_.now();
  SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::play(const Tone& tone, Nanos due) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  // The sample the device takes at `due`, reckoned from its last fill; never
  // beyond the buffer that fill made, however late the next fill is.
  const Nanos since = std::max<Nanos>(0, due - fillWall_);
  const std::int64_t taking =
      fillPosition_ + std::min<std::int64_t>(since * rate_ / kSecond, static_cast<std::int64_t>(buffer_));
  synth_->add(tone, taking + latency_);
  SDL_UnlockAudioDevice(device_);
}

void Speaker::hold(bool held) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void Speaker::fill(void* self, Uint8* stream, int bytes) {
  auto* speaker = static_cast<Speaker*>(self);
  speaker->fillWall_ = speaker->clock_.now();
  speaker->fillPosition_ = speaker->synth_->position();
  speaker->synth_->render({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

}  // namespace quib
