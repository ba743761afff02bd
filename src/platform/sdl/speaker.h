#pragma once

#include <SDL.h>

#include <memory>

#include "host/platform.h"
#include "host/tone_synth.h"

namespace quib {

// The PC's speaker on the machine's sound device, with a buffer of about ten
// milliseconds. Without a sound device the game goes on in silence.
class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void play(const Tone& tone);

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneSynth> synth_;
};

}  // namespace quib
