#pragma once

#include <cstdint>
#include <vector>

#include "app/script_player.h"
#include "host/platform.h"

namespace quib {

// The game without a window: emulated time runs as fast as the processor
// allows, never sleeping. The script gives the keys and takes the pictures;
// the run ends at quit, or once the script is used up, or when emulated time
// stands still, so that a headless run always ends.
class HeadlessPlatform final : public Platform {
 public:
  // Once the script is used up, a game waiting this long for a key gets none.
  static constexpr Nanos kIdleKeyWait = 60 * kSecond;
  // The run ends at the latest this long after the script's last command.
  static constexpr Nanos kAfterScript = 10 * 60 * kSecond;
  // Host calls in a row at one emulated time after which the run gives up.
  static constexpr std::int64_t kStillCalls = 1'000'000;
  static constexpr int kStoodStillStatus = 3;

  // With keepTones false the tones are not kept: a long run that writes no
  // WAV file does not grow with every bounce.
  explicit HeadlessPlatform(Script script, bool keepTones = true);

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& tone) override;
  void waitingOnAFile(Pc& pc) override;

  // Every tone the game started, in order.
  const std::vector<Tone>& tones() const { return tones_; }

 private:
  Nanos endOfScript() const { return player_.lastCommandTime() + kAfterScript; }

  ScriptPlayer player_;
  bool keepTones_;
  std::vector<Tone> tones_;
};

}  // namespace quib
