// The window: events, pacing against the wall clock, presenting the screen,
// the speaker, recording and replaying.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/pacer.h"
#include "app/png_file.h"
#include "app/script_player.h"
#include "app/session_recorder.h"
#include "app/stop_signals.h"
#include "host/errors.h"
#include "host/file_calls.h"
#include "host/pc.h"
#include "host/screen_picture.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/key_mapping.h"
#include "platform/sdl/playback_title.h"
#include "platform/sdl/pointer_hider.h"
#include "platform/sdl/present_schedule.h"
#include "platform/sdl/screen_snapshot.h"
#include "platform/sdl/screen_view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/speaker.h"
#include "platform/sdl/window_clock.h"
#include "practice/practice_keys.h"
#include "race/race_overlay.h"

namespace quib {

namespace {

// Events are taken at least this often, even while the game polls the
// keyboard in a loop where no emulated time passes.
constexpr Nanos kPumpInterval = 2 * kMillisecond;
// While the game waits for a key the window wakes at least this often.
constexpr Nanos kKeyWaitSlice = 100 * kMillisecond;

// SDL falls back to its drivers without a screen when it finds no window
// system; those count as a display only when asked for by name.
bool displayless(const std::string& driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver != "offscreen" && driver != "dummy") return false;
  if (asked == nullptr) return true;
  std::string wanted = asked;
  for (char& c : wanted) c = static_cast<char>(SDL_tolower(c));
  return wanted.find(driver) == std::string::npos;
}

// The SDL library for the life of the window.
struct SdlLibrary {
  SdlLibrary() {
    // Window sizes count in the desktop's units and the picture is drawn on
    // every pixel of a screen of high density (Wayland and macOS do so by
    // themselves, given SDL_WINDOW_ALLOW_HIGHDPI; Windows needs asking).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      const std::string error = SDL_GetError();
      SDL_Quit();
      throw FatalError("quibroll: no display: " + error);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || displayless(driver)) {
      SDL_Quit();
      throw FatalError("quibroll: no display: no window system found (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

}  // namespace

struct SdlPlatform::Impl {
  Impl(WindowOptions options, WindowClock& windowClock)
      : clock(windowClock),
        view(ViewOptions{options.scale, options.fullScreen, options.scaling, !options.presentEveryFrame}),
        speaker(clock, options.volume, options.audioLatency, options.verbose),
        startOfDay(options.startOfDay.value_or(clock.timeOfDay())),
        pauseWhenInactive(options.pauseWhenInactive),
        screenshotDirectory(std::move(options.screenshotDirectory)),
        verbose(options.verbose),
        schedule(wallNow(), view.refreshMillihertz(), view.waitsForRefresh(),
                 options.presentEveryFrame ? PresentSchedule::Mode::EveryFrame : PresentSchedule::Mode::Refresh),
        pointer(wallNow()) {
    // Keys come from the key presses alone; text input would open the
    // desktop's input method for nothing.
    SDL_StopTextInput();
    pointer.setFullScreen(view.fullScreen());
    view.showPointer(pointer.visible(wallNow()));
    if (verbose) describe();
    if (options.recordTo) startRecording(options);
    if (options.replay) player.emplace(std::move(*options.replay), writePng);
    if (options.gamepads) gamepads.emplace();
    resumeAt = options.resumeAt;
    resumed = std::move(options.resumed);
    if (options.playback) playback.emplace(std::move(*options.playback));
    practice = options.practice;
    race = options.race;
    // The PC is switched on as the window opens: emulated time 0 is now. The
    // first thing the game does is wait (the title's two seconds), and that
    // wait must last its time, not start the clock.
    pacer.emplace(wallNow(), 0);
  }

  void startRecording(const WindowOptions& options);
  ~Impl() {
    if (verbose) reportPictures();
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void sync(Pc& pc);
  void waitForKey(Pc& pc);
  void endIfStopped(const Pc& pc);
  // The recording marks how far play has gone, before anything else is done
  // at this moment: a game killed while doing it is resumed from here.
  void markTime(const Pc& pc) {
    if (recorder) recorder->reached(pc.now());
    if (race) race->look(pc);
  }
  void describe() const;
  void reportPictures() const;
  bool presentDue(Nanos wall) const;
  void mayHaveDrawn(Nanos wall);

  void service(Pc& pc, Nanos wall);
  void pumpEvents(Pc& pc);
  void take(Pc& pc, const SDL_Event& event);
  void noteActivity(Uint8 windowEvent);
  bool inactive() const { return !focused || minimised; }
  void standStill(Pc& pc);
  void saveScreen(const Pc& pc);
  void present(const Pc& pc);
  void deliver(Pc& pc, KeyPress key);
  void takePad(Pc& pc, const SDL_Event& event);
  void runScript(Pc& pc, bool keyWait = false);
  Pacer& pacerFrom(Nanos wall, Nanos emulated);
  Nanos untilPresent(Nanos wall) const;
  // Resume and playback (at the end of this file).
  std::optional<Nanos> fastTarget() const;
  bool fastForward(Pc& pc);
  bool fastForwardKeyWait(Pc& pc);
  void endFastForward(Pc& pc);
  void holdPlayback(Pc& pc);
  void pressPlayback(Pc& pc, const KeyPress& key);
  void showPlaybackTitle(const Pc& pc, bool now);
  bool silent() const;
  Nanos wallNow() const { return clock.now(); }

  // Every moment and wait of the window is the clock's.
  WindowClock& clock;
  SdlLibrary library;
  ScreenView view;
  Speaker speaker;
  Nanos startOfDay;
  bool pauseWhenInactive;
  std::filesystem::path screenshotDirectory;
  std::optional<SessionRecorder> recorder;
  std::optional<ScriptPlayer> player;
  std::optional<Pacer> pacer;
  std::optional<Gamepads> gamepads;
  std::optional<Nanos> resumeAt;
  std::function<void()> resumed;
  std::optional<PlaybackControls> playback;
  PracticeKeys* practice = nullptr;
  bool keysHeld = false;  // standing by for a practice: the PC gets no key
  bool keyHeldBack = false;
  RaceOverlay* race = nullptr;
  std::string title = "QuibRoll";
  Nanos lastTitle = INT64_MIN / 2;
  Nanos lastQuickPump = INT64_MIN / 2;
  bool verbose;
  PresentSchedule schedule;
  PointerHider pointer;
  Nanos opened = wallNow();

  Nanos lastPump = INT64_MIN / 2;
  Nanos lastSyncTime = -1;
  bool dirty = true;  // the window needs drawing whatever the picture
  // A window counts as active until told otherwise: without a window manager
  // no focus event may ever come.
  bool focused = true;
  bool minimised = false;
  ScreenSnapshot shown;  // what the window shows
};

// A recording asked for by name must be written; the one every session
// keeps by itself is given up when it cannot be, and the game goes on.
void SdlPlatform::Impl::startRecording(const WindowOptions& options) {
  try {
    recorder.emplace(
        *options.recordTo, startOfDay, options.recordFiles,
        options.recordingMade ? SessionRecorder::Opening::MadeForIt : SessionRecorder::Opening::CreateOrReplace);
    if (options.recordingMayFail) recorder->stopOnFailure();
  } catch (const FatalError& error) {
    if (!options.recordingMayFail) throw;
    std::fprintf(stderr, "%s; the game goes on without it\n", error.what());
  }
}

Pacer& SdlPlatform::Impl::pacerFrom(Nanos wall, Nanos emulated) {
  if (!pacer) pacer.emplace(wall, emulated);
  return *pacer;
}

// Until the window next has something to do of its own: show a picture, or
// hide the pointer.
Nanos SdlPlatform::Impl::untilPresent(Nanos wall) const {
  Nanos until = kKeyWaitSlice;
  if (const std::optional<Nanos> due = schedule.due()) until = *due - wall;
  if (pointer.visible(wall)) until = std::min(until, pointer.hidesAt() - wall);
  return std::max<Nanos>(0, until);
}

bool SdlPlatform::Impl::presentDue(Nanos wall) const {
  const std::optional<Nanos> due = schedule.due();
  return due && wall >= *due;
}

// The game may have drawn since the window last looked.
void SdlPlatform::Impl::mayHaveDrawn(Nanos wall) { schedule.drawn(wall); }

void SdlPlatform::Impl::describe() const {
  std::fprintf(stderr, "quibroll: display: %.3f Hz, %s; pictures %s\n", schedule.millihertz() / 1000.0,
               view.description().c_str(),
               schedule.mode() == PresentSchedule::Mode::EveryFrame ? "at every frame of the game, at once"
                                                                    : "at each refresh of the display");
  std::fprintf(stderr, "%s\n", speaker.description().c_str());
}

void SdlPlatform::Impl::reportPictures() const {
  const PresentSchedule::Waits& waits = schedule.waits();
  const double seconds = static_cast<double>(wallNow() - opened) / kSecond;
  const auto average = [&](Nanos total) {
    return waits.pictures > 0 ? static_cast<double>(total) / static_cast<double>(waits.pictures) / 1e6 : 0.0;
  };
  std::fprintf(stderr,
               "quibroll: %lld pictures in %.1f s (%.1f a second); from drawn to shown %.2f ms on average, at most "
               "%.2f ms (from the last frame of each: %.2f ms; a refresh is %.2f ms)\n",
               static_cast<long long>(waits.pictures), seconds, seconds > 0 ? waits.pictures / seconds : 0.0,
               average(waits.total), static_cast<double>(waits.longest) / 1e6, average(waits.totalFromLast),
               static_cast<double>(schedule.period()) / 1e6);
}

// A stop signal ends the session as a closed window does: the recording
// ends where the game stood, and the next start resumes it there.
void SdlPlatform::Impl::endIfStopped(const Pc& pc) {
  try {
    endRunIfStopped();
  } catch (const RunEnded&) {
    if (recorder) recorder->closedAt(pc.now());
    throw;
  }
}

void SdlPlatform::Impl::sync(Pc& pc) {
  endIfStopped(pc);
  markTime(pc);
  if (fastForward(pc)) return;
  if (playback) holdPlayback(pc);
  runScript(pc);
  const Nanos target = pc.now();
  Nanos wall = wallNow();
  mayHaveDrawn(wall);
  Pacer& pace = pacerFrom(wall, target);
  const bool moved = target != lastSyncTime;
  lastSyncTime = target;
  if (!moved && wall - lastPump < kPumpInterval && !presentDue(wall)) return;

  // Once the time has come the game goes on at once: what the window has to
  // do is done before sleeping, or at the next call.
  Nanos sleep = pace.sleepBefore(wall, target);
  bool woken = false;
  for (;;) {
    if (woken || wall - lastPump >= kPumpInterval || presentDue(wall)) {
      service(pc, wall);
      wall = wallNow();
      sleep = pace.wallFor(target) - wall;
    }
    if (sleep <= 0) return;
    woken = clock.sleep(std::min(sleep, untilPresent(wall)));
    wall = wallNow();
    sleep = pace.wallFor(target) - wall;
  }
}

void SdlPlatform::Impl::waitForKey(Pc& pc) {
  mayHaveDrawn(wallNow());
  Nanos slept = 0;
  for (;;) {
    endIfStopped(pc);
    if (fastForwardKeyWait(pc)) return;
    if (playback) holdPlayback(pc);
    const Nanos wall = wallNow();
    Nanos reached = pacerFrom(wall, pc.now()).follow(wall, pc.now(), slept);
    // A replayed key comes at its own time, not a little after it.
    const std::optional<Nanos> next = player ? player->nextCommandTime() : std::nullopt;
    if (next && *next > pc.now()) reached = std::min(reached, *next);
    pc.advanceTo(reached);
    markTime(pc);
    runScript(pc, true);
    service(pc, wall);
    if (!pc.keyBuffer().empty()) return;

    Nanos wait = std::min(kKeyWaitSlice, untilPresent(wall));
    if (next) wait = std::min(wait, pacer->wallFor(*next) - wall);
    wait = std::max<Nanos>(wait, 0);
    clock.sleep(wait);
    slept = wait;
  }
}

void SdlPlatform::Impl::service(Pc& pc, Nanos wall) {
  pumpEvents(pc);
  lastPump = wall;
  if (recorder) recorder->keepUp(pc.now());
  if (presentDue(wall)) present(pc);
  view.showPointer(pointer.visible(wall));
}

void SdlPlatform::Impl::pumpEvents(Pc& pc) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) take(pc, event);
  if (pauseWhenInactive && inactive()) standStill(pc);
}

void SdlPlatform::Impl::take(Pc& pc, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (recorder) recorder->closedAt(pc.now());
      throw RunEnded{0, ""};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (recorder) recorder->closedAt(pc.now());
        throw RunEnded{0, ""};
      }
      if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        schedule.setRate(wallNow(), view.refreshMillihertz());
      }
      noteActivity(event.window.event);
      if (gamepads) gamepads->attend(focused);
      dirty = true;
      mayHaveDrawn(wallNow());
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty = true;
      mayHaveDrawn(wallNow());
      break;
    case SDL_MOUSEMOTION: pointer.moved(wallNow()); break;
    case SDL_KEYUP:
      if (practice) {
        const KeyEffect effect = mapSdlKey(event.key.keysym);
        if (effect.kind == KeyEffect::Kind::PcKey) practice->release(effect.key);
      }
      break;
    case SDL_KEYDOWN: {
      // The race's own keys never reach the game.
      if (race && (event.key.keysym.sym == SDLK_F9 || event.key.keysym.sym == SDLK_F10)) {
        if (event.key.repeat == 0) event.key.keysym.sym == SDLK_F9 ? race->toggleSplits() : race->toggleKeys();
        mayHaveDrawn(wallNow());
        break;
      }
      const KeyEffect effect = mapSdlKey(event.key.keysym);
      if (effect.kind == KeyEffect::Kind::ToggleFullScreen && event.key.repeat == 0) {
        view.toggleFullScreen();
        pointer.setFullScreen(view.fullScreen());
        dirty = true;
        mayHaveDrawn(wallNow());
      }
      if (effect.kind == KeyEffect::Kind::Screenshot && event.key.repeat == 0) saveScreen(pc);
      // A practice's own keys never reach the PC, nor does any key while it
      // stands by: the practice is told one came.
      if (effect.kind == KeyEffect::Kind::PcKey && practice) {
        if (practice->press(effect.key, event.key.repeat != 0)) break;
        if (keysHeld) {
          keyHeldBack = true;
          break;
        }
      }
      // A replay's keys are the playback's own; while a resumed course is
      // replayed the player's keys wait for nothing.
      if (effect.kind == KeyEffect::Kind::PcKey && playback) pressPlayback(pc, effect.key);
      if (effect.kind == KeyEffect::Kind::PcKey && !playback && !resumeAt) deliver(pc, effect.key);
      break;
    }
    default:
      if (gamepads && Gamepads::isPadEvent(event)) takePad(pc, event);
      break;
  }
}

void SdlPlatform::Impl::noteActivity(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
    default: break;
  }
}

// The whole PC stands still, its clocks and its speaker too, until the window
// is active again; then it goes on from where it stopped, as though no time
// had passed. The window is still drawn when uncovered.
void SdlPlatform::Impl::standStill(Pc& pc) {
  const Nanos stopped = wallNow();
  speaker.hold(true);
  while (inactive()) {
    endIfStopped(pc);
    SDL_Event event;
    if (clock.waitForEvent(event, kKeyWaitSlice)) take(pc, event);
    if (dirty) present(pc);
  }
  speaker.hold(false);
  if (pacer) pacer->anchor(wallNow(), pacer->emulatedAt(stopped));
  dirty = true;
  mayHaveDrawn(wallNow());
}

// What the screen shows, saved by F12 and named on the standard error stream.
// A screenshot that cannot be written is reported and the game goes on.
void SdlPlatform::Impl::saveScreen(const Pc& pc) {
  try {
    const std::filesystem::path file = saveScreenshot(screenshotDirectory, renderScreen(pc), std::time(nullptr));
    std::fprintf(stderr, "quibroll: screenshot saved as %s\n", systemName(file).c_str());
  } catch (const FatalError& error) {
    std::fprintf(stderr, "quibroll: no screenshot: %s\n", error.what());
  }
}

void SdlPlatform::Impl::present(const Pc& pc) {
  if (race && race->takeChange()) dirty = true;
  if (!dirty && shown.matches(pc)) {
    schedule.unchanged();
    return;
  }
  // The key picker is drawn over the window's picture only, never into
  // the PC's screen: screenshots, dumps and recordings know nothing of it.
  Picture picture = renderScreen(pc);
  if (race) race->drawOver(picture);
  if (gamepads) gamepads->picker().drawOver(picture);
  const Nanos began = wallNow();
  view.show(picture, dirty);
  // A present that waits for the refresh returns just after it.
  schedule.shown(wallNow(), began);
  shown.take(pc);
  dirty = false;
}

void SdlPlatform::Impl::deliver(Pc& pc, KeyPress key) {
  key.stamp = pc.now();
  key.call = pc.callsAtThisTime();
  if (pc.keyBuffer().push(key) && recorder) recorder->record(key);
}

// A gamepad's key goes the keyboard's way: stamped, recorded, delivered.
void SdlPlatform::Impl::takePad(Pc& pc, const SDL_Event& event) {
  // As the keyboard's keys, they are the playback's own in a replay, and
  // wait for nothing while a resumed course is replayed.
  if (const std::optional<KeyPress> key = gamepads->take(event)) {
    if (playback) pressPlayback(pc, *key);
    if (!playback && !resumeAt && !keysHeld) deliver(pc, *key);
    keyHeldBack = keyHeldBack || keysHeld;
  }
  if (gamepads->takePickerChange()) {
    dirty = true;
    mayHaveDrawn(wallNow());
  }
}

void SdlPlatform::Impl::runScript(Pc& pc, bool keyWait) {
  if (player) runScriptRecorded(*player, pc, keyWait, recorder ? &*recorder : nullptr);
}

SdlPlatform::SdlPlatform(WindowOptions options) : SdlPlatform(std::move(options), RealWindowClock::shared()) {}

SdlPlatform::SdlPlatform(WindowOptions options, WindowClock& clock)
    : impl_(std::make_unique<Impl>(std::move(options), clock)) {}

SdlPlatform::~SdlPlatform() = default;

Nanos SdlPlatform::startOfDay() const { return impl_->startOfDay; }

void SdlPlatform::sync(Pc& pc) { impl_->sync(pc); }

void SdlPlatform::waitForKey(Pc& pc) { impl_->waitForKey(pc); }

// The tone sounds a fixed latency after the wall time its emulated start is due at.
void SdlPlatform::tone(const Tone& tone) {
  if (impl_->silent()) return;
  const Nanos due = impl_->pacer ? impl_->pacer->wallFor(tone.start) : impl_->wallNow();
  impl_->speaker.play(tone, due);
}

SessionRecorder* SdlPlatform::recorder() { return impl_->recorder ? &*impl_->recorder : nullptr; }

bool SdlPlatform::standBy(Pc& pc, Nanos longest) {
  Impl& w = *impl_;
  w.keysHeld = true;
  w.keyHeldBack = false;
  w.endIfStopped(pc);
  SDL_Event event;
  if (w.clock.waitForEvent(event, std::min(longest, kKeyWaitSlice))) w.take(pc, event);
  while (SDL_PollEvent(&event) != 0) w.take(pc, event);
  w.dirty = w.dirty || !w.shown.matches(pc);
  if (w.dirty) w.present(pc);
  w.keysHeld = false;
  jumped(pc);
  return w.keyHeldBack;
}

void SdlPlatform::jumped(const Pc& pc) {
  impl_->pacerFrom(impl_->wallNow(), pc.now()).anchor(impl_->wallNow(), pc.now());
  impl_->mayHaveDrawn(impl_->wallNow());
}

void SdlPlatform::setTitle(const std::string& title) {
  if (title == impl_->title) return;
  impl_->title = title;
  impl_->view.setTitle(title);
}

// Resume and playback. A resumed course is replayed at full speed, without a
// picture or a sound, up to the moment its window closed; the skip to the
// next hole of a playback is the same. Paused, the game stands still at its
// next host call while the window goes on showing it.

// Events are still taken this often while the game runs at full speed.
constexpr Nanos kFastPumpInterval = 20 * kMillisecond;
// The title of a playback is brought up to date at most this often.
constexpr Nanos kTitleInterval = 200 * kMillisecond;

std::optional<Nanos> SdlPlatform::Impl::fastTarget() const {
  if (resumeAt) return resumeAt;
  if (playback) return playback->skipTo();
  return std::nullopt;
}

bool SdlPlatform::Impl::silent() const { return fastTarget() || (playback && playback->speed() != 1); }

bool SdlPlatform::Impl::fastForward(Pc& pc) {
  const std::optional<Nanos> until = fastTarget();
  if (!until) return false;
  runScript(pc);
  if (pc.now() >= *until) {
    endFastForward(pc);
    return false;
  }
  const Nanos wall = wallNow();
  if (wall - lastQuickPump >= kFastPumpInterval) {
    lastQuickPump = wall;
    pumpEvents(pc);
    if (playback) showPlaybackTitle(pc, false);
  }
  return true;
}

bool SdlPlatform::Impl::fastForwardKeyWait(Pc& pc) {
  for (std::optional<Nanos> until = fastTarget(); until; until = fastTarget()) {
    endIfStopped(pc);
    markTime(pc);
    runScript(pc, true);
    if (!pc.keyBuffer().empty()) return true;
    if (pc.now() >= *until) {
      endFastForward(pc);
      return false;
    }
    // Nothing happens between two keys but the wait: time jumps to the next.
    const std::optional<Nanos> next = player ? player->nextCommandTime() : std::nullopt;
    pc.advanceTo(next ? std::min(*next, *until) : *until);
    pumpEvents(pc);
  }
  return false;
}

void SdlPlatform::Impl::endFastForward(Pc& pc) {
  if (resumeAt) {
    resumeAt.reset();
    title = "QuibRoll (resumed)";
    view.setTitle(title);
    if (resumed) resumed();
  } else if (playback) {
    playback->skipDone();
    showPlaybackTitle(pc, true);
  }
  pacerFrom(wallNow(), pc.now()).setRate(wallNow(), pc.now(), playback ? playback->speed() : 1);
  dirty = true;
  mayHaveDrawn(wallNow());
}

void SdlPlatform::Impl::holdPlayback(Pc& pc) {
  showPlaybackTitle(pc, false);
  if (!playback->holding(pc.now(), pc.framesRun())) return;
  present(pc);
  while (playback->holding(pc.now(), pc.framesRun()) && !fastTarget()) {
    endIfStopped(pc);
    SDL_Event event;
    if (clock.waitForEvent(event, kKeyWaitSlice)) take(pc, event);
    showPlaybackTitle(pc, false);
    if (dirty) present(pc);
  }
  // A step runs its frame at once; going on, the time is paced from now.
  pacerFrom(wallNow(), pc.now()).setRate(wallNow(), pc.now(), playback->speed());
  dirty = true;
  mayHaveDrawn(wallNow());
}

void SdlPlatform::Impl::pressPlayback(Pc& pc, const KeyPress& key) {
  const int speed = playback->speed();
  playback->press(key, pc.now(), pc.framesRun());
  if (pacer && playback->speed() != speed) pacer->setRate(wallNow(), pc.now(), playback->speed());
  showPlaybackTitle(pc, true);
}

void SdlPlatform::Impl::showPlaybackTitle(const Pc& pc, bool now) {
  const Nanos wall = wallNow();
  if (!now && wall - lastTitle < kTitleInterval) return;
  lastTitle = wall;
  const std::string shown = playbackTitle(*playback, pc.now(), player && player->usedUp());
  if (shown == title) return;
  title = shown;
  view.setTitle(title);
}

// The window waits for the file without showing anything new; a stop signal
// still ends the run.
void SdlPlatform::waitingOnAFile(Pc& pc) { impl_->endIfStopped(pc); }

}  // namespace quib
