#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/script.h"
#include "host/platform.h"

namespace quib {

class PageHoles;

struct PageOptions {
  Nanos startOfDay = 0;                           // ?clock=, or the wall clock
  std::optional<std::filesystem::path> recordTo;  // the session's recording, for download
  std::vector<DataFileImage> recordFiles{};       // the data files as the recorded session starts
  std::optional<Script> replay;                   // a script loaded to watch
  // Watched with the playback keys, given the emulated times at which its
  // holes begin: the page's keys and buttons are the playback's, never the game's.
  std::optional<std::vector<Nanos>> playback{};
  // The replay played through unseen and unheard, at full speed, to its end
  // (to find where its holes begin); the page still gets its turn.
  bool survey = false;
  // Told of each of the game's host calls, to follow the game (page_holes.h).
  PageHoles* race = nullptr;
};

// The game in a browser tab: the picture on the page's canvas, the speaker
// through Web Audio, the keys from the page. Emulated time follows the wall
// clock as in a window; the platform sleeps by giving the browser its turn.
// In the tests' stepped mode emulated time stops at the moment the page
// names until the test moves it on.
class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(PageOptions options);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& tone) override;

  // A practice between frames: the page has its turn for up to `longest`
  // and the picture of `pc` is shown; the game's keys that came meanwhile
  // are dropped, never given to the PC (true when there were any).
  bool standBy(Pc& pc, Nanos longest);
  // The PC's time jumped (a practice went back or started again): it is
  // paced from here and shown at once.
  void jumped(const Pc& pc);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quib
