#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/window_scaling.h"
#include "host/platform.h"

namespace quib {

class PracticeKeys;
class RaceOverlay;

struct WindowOptions {
  std::optional<Nanos> startOfDay;                  // --clock; the wall clock when absent
  std::optional<std::filesystem::path> recordTo;    // --record FILE
  std::optional<Script> replay;                     // --script FILE in a window
  bool fullScreen = false;                          // --fullscreen
  std::optional<int> scale{};                       // --scale N; else the largest that fits the desktop
  Scaling scaling = Scaling::Sharp;                 // --scaling
  int volume = 100;                                 // 0 (silent) to 100
  bool pauseWhenInactive = false;                   // --pause-when-inactive
  bool presentEveryFrame = false;                   // --present every-frame
  std::optional<Nanos> audioLatency{};              // --audio-latency; else the least the device allows
  bool verbose = false;                             // --verbose
  std::filesystem::path screenshotDirectory = ".";  // where F12 saves the screen
  bool gamepads = true;                             // false with --no-gamepad
  std::vector<DataFileImage> recordFiles{};         // the data files as the recorded session starts
  bool recordingMayFail = false;                    // a recording that cannot be written ends nothing
  bool recordingMade = false;                       // recordTo was made empty for it by the recordings folder
  // Resume: the replay runs at full speed up to this emulated time, and then
  // the player has the game; `resumed` is called at that moment.
  std::optional<Nanos> resumeAt{};
  std::function<void()> resumed{};
  // --replay: the replay is watched with the playback keys, given the
  // emulated times at which its holes begin; no key reaches the game.
  std::optional<std::vector<Nanos>> playback{};
  // --practice: the practice's own keys go here instead of to the PC.
  PracticeKeys* practice = nullptr;
  // Drawn over the window's picture (F9 and F10 are its keys); it outlives the window.
  RaceOverlay* race = nullptr;
};

class SessionRecorder;
class WindowClock;

// The game in a real window: the screen scaled sharply to a 4:3 frame, the
// speaker as a square wave, the keyboard as the PC's character and scan codes.
// Emulated time is paced to the wall clock (the machine's steady clock, or
// the one given).
class SdlPlatform final : public Platform {
 public:
  // Opens the window and the sound. Throws FatalError with a one-line message
  // when there is no display.
  explicit SdlPlatform(WindowOptions options);
  // The same on the given clock, for all the window's moments and waits; it
  // outlives the window.
  SdlPlatform(WindowOptions options, WindowClock& clock);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The time of day the PC starts with: --clock, or the wall clock now.
  Nanos startOfDay() const;

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& tone) override;
  void waitingOnAFile(Pc& pc) override;

  // The session's recording, if it is recorded.
  SessionRecorder* recorder();

  // For a practice, between its frames. The window shows the PC's screen,
  // takes its events and waits at most `longest` for one; a key for the PC
  // meanwhile is not given to it (true when one came). The emulated time is
  // then paced from the moment it returns.
  bool standBy(Pc& pc, Nanos longest);
  // The PC's time has jumped (back, as a rewind takes it): it is paced from now.
  void jumped(const Pc& pc);
  void setTitle(const std::string& title);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quib
