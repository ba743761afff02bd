#pragma once

#include <SDL.h>

#include <memory>

#include "host/platform.h"
#include "host/tone_synth.h"

namespace quib {

// The PC's speaker on the machine's sound device, with a buffer of about ten
// milliseconds. Without a sound device, or at volume 0, the game goes on in
// silence: it never waits for the sound.
class Speaker {
 public:
  // `volume` from 0 (the device is not opened at all) to 100.
  explicit Speaker(int volume = 100);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void play(const Tone& tone);
  // Holds the sound where it is (while the whole PC stands still) or lets it go on.
  void hold(bool held);

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneSynth> synth_;
};

}  // namespace quib
