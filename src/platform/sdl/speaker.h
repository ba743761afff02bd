#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "host/platform.h"
#include "host/tone_synth.h"
#include "platform/sdl/window_clock.h"

namespace quib {

// The PC's speaker on the machine's sound device. Each tone sounds a fixed
// latency after the moment it is due, placed by the emulated time line (not
// by where the device's buffer happens to begin), so that tones keep their
// distances to the sample. Without a sound device, or at volume 0, the game
// goes on in silence: it never waits for the sound.
class Speaker {
 public:
  // The buffer asked of the device when no latency is given. The latency is
  // then the least the device allows: one buffer (a tone cannot be placed in
  // the buffer the device has already been given) and room for the device's
  // thread to wake a little early.
  static constexpr int kDefaultBuffer = 256;  // samples: 5.3 ms at 48 kHz
  static constexpr Nanos kWakeMargin = 2 * kMillisecond;

  // `volume` from 0 (the device is not opened at all) to 100; `latency`, if
  // given, from the moment a tone is due to the moment its samples go to the
  // device (the device is then asked for buffers of at most half of it). What the sound
  // libraries write while the device opens goes into the game's line about
  // the sound: its first message, or with `verbose` all of it. The tones are
  // placed by the window's `clock`.
  explicit Speaker(const WindowClock& clock, int volume = 100, std::optional<Nanos> latency = std::nullopt,
                   bool verbose = false);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // `due`: the moment on the window's clock at which the tone's emulated start is due.
  void play(const Tone& tone, Nanos due);
  // Holds the sound where it is (while the whole PC stands still) or lets it go on.
  void hold(bool held);

  // One line on the device: rate, buffer and latency; or why there is no sound.
  const std::string& description() const { return description_; }

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  const WindowClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneSynth> synth_;
  int rate_ = 0;
  int buffer_ = 0;   // samples the device takes at a time
  int latency_ = 0;  // in samples
  // The last fill: when it began (on the window's clock) and the sample it began at.
  Nanos fillWall_ = 0;
  std::int64_t fillPosition_ = 0;
  std::string description_;
};

}  // namespace quib
