#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/script.h"
#include "app/window_scaling.h"
#include "host/platform.h"

namespace quib {

struct WindowOptions {
  std::optional<Nanos> startOfDay;                  // --clock; the wall clock when absent
  std::optional<std::filesystem::path> recordTo;    // --record FILE
  std::optional<Script> replay;                     // --script FILE in a window
  bool fullScreen = false;                          // --fullscreen
  std::optional<int> scale{};                       // --scale N; else the largest that fits the desktop
  Scaling scaling = Scaling::Sharp;                 // --scaling
  int volume = 100;                                 // 0 (silent) to 100
  bool pauseWhenInactive = false;                   // --pause-when-inactive
  std::filesystem::path screenshotDirectory = ".";  // where F12 saves the screen
  bool gamepads = true;                             // false with --no-gamepad
};

// The game in a real window: the screen scaled sharply to a 4:3 frame, the
// speaker as a square wave, the keyboard as the PC's character and scan codes.
// Emulated time is paced to the wall clock.
class SdlPlatform final : public Platform {
 public:
  // Opens the window and the sound. Throws FatalError with a one-line message
  // when there is no display.
  explicit SdlPlatform(WindowOptions options);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The time of day the PC starts with: --clock, or the wall clock now.
  Nanos startOfDay() const;

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& tone) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quib
