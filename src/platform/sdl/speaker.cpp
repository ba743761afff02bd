#include "platform/sdl/speaker.h"

#include <cstdio>

namespace quib {

Speaker::Speaker(int volume) {
  if (volume <= 0) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "quibroll: no sound: %s\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = &Speaker::fill;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  device_ =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    std::fprintf(stderr, "quibroll: no sound: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  synth_ = std::make_unique<ToneSynth>(got.freq, got.samples, volume);
  SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::play(const Tone& tone) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  synth_->add(tone);
  SDL_UnlockAudioDevice(device_);
}

void Speaker::hold(bool held) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void Speaker::fill(void* self, Uint8* stream, int bytes) {
  auto* speaker = static_cast<Speaker*>(self);
  speaker->synth_->render({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

}  // namespace quib
