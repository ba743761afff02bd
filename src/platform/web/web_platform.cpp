// The browser tab: pacing by giving the browser its turn, keys from the page,
// the picture on its canvas, recording and replaying.
#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/controls/playback_controls.h"
#include "app/headless_replay.h"
#include "app/pacer.h"
#include "app/script_player.h"
#include "app/session_recorder.h"
#include "app/verification.h"
#include "host/pc.h"
#include "host/screen_picture.h"
#include "platform/web/page_holes.h"
#include "platform/web/web_gamepads.h"
#include "platform/web/web_page.h"
#include "platform/web/web_playback.h"

namespace quib {

namespace {

// A browser's timers cannot be trusted below a few milliseconds (chained
// timeouts are held to 4 ms), so the game runs ahead of the wall clock by up
// to this much and then sleeps it off in one go.
constexpr Nanos kShortestSleep = 4 * kMillisecond;
// However far behind the game is, the page gets its turn this often, to paint
// and to take keys.
constexpr Nanos kLongestRun = 50 * kMillisecond;
// While the game waits for a key, or stands still, it looks again this often.
constexpr Nanos kKeyWaitSlice = 20 * kMillisecond;
// The canvas is drawn at most this often (a display's refresh).
constexpr Nanos kRefresh = kSecond / 60;
// Stepped, a held game looks for a new limit this often.
constexpr int kHeldSliceMs = 2;

void sleepFor(Nanos length) { emscripten_sleep(static_cast<unsigned>(std::max<Nanos>(0, length / kMillisecond))); }

}  // namespace

struct WebPlatform::Impl {
  explicit Impl(PageOptions options) : pacer(page::wallNow(), 0) {
    if (options.recordTo) recorder.emplace(*options.recordTo, options.startOfDay, options.recordFiles);
    if (options.survey) {
      survey.emplace(std::move(*options.replay), VerifyLimits{}.longestEmulated);
    } else if (options.replay) {
      player.emplace(std::move(*options.replay), PictureWriter{});
    }
    if (options.playback) playback.emplace(std::move(*options.playback));
    race = options.race;
  }

  void sync(Pc& pc);
  void waitForKey(Pc& pc);
  void holdAtLimit(Pc& pc);
  void yieldFor(Pc& pc, Nanos length);
  void takeKeys(Pc& pc);
  void service(Pc& pc, Nanos wall);
  void standStill(Pc& pc);
  void present(const Pc& pc);
  void deliver(Pc& pc, KeyPress key);
  void runScript(Pc& pc, bool keyWait = false);
  // Playback (at the end of this file).
  bool skipping(Pc& pc);
  bool skippingKeyWait(Pc& pc);
  void endSkip(Pc& pc);
  void holdPlayback(Pc& pc);
  void showPlayback(const Pc& pc, bool held = false);

  Pacer pacer;
  std::optional<SessionRecorder> recorder;
  std::optional<ScriptPlayer> player;
  std::optional<HeadlessReplay> survey;
  std::optional<PlaybackControls> playback;
  PageHoles* race = nullptr;
  std::string playbackShown;  // the playback's status on the page
  Nanos lastTurn = 0;         // when the browser last had its turn
  Nanos lastPresent = INT64_MIN / 2;
  std::vector<std::uint8_t> shown;  // the RGBA picture on the canvas
  std::vector<std::uint8_t> drawn;
  std::vector<std::uint8_t> shownCover;  // the key picker's rows over it, or none
  std::vector<std::uint8_t> drawnCover;
};

void WebPlatform::Impl::sync(Pc& pc) {
  if (race) race->look(pc);
  if (survey) {
    survey->sync(pc);
    if (page::wallNow() - lastTurn >= kLongestRun) yieldFor(pc, 0);
    return;
  }
  if (playback) {
    if (skipping(pc)) return;
    holdPlayback(pc);
  }
  runScript(pc);
  const Nanos target = pc.now();
  if (const std::optional<Nanos> limit = page::steppedLimit()) {
    if (target >= *limit) holdAtLimit(pc);
    return;
  }
  const Nanos wall = page::wallNow();
  const Nanos sleep = pacer.sleepBefore(wall, target);
  if (sleep >= kShortestSleep) {
    service(pc, wall);
    yieldFor(pc, sleep);
  } else if (wall - lastTurn >= kLongestRun) {
    service(pc, wall);
    yieldFor(pc, 0);
  }
}

void WebPlatform::Impl::waitForKey(Pc& pc) {
  if (race) race->look(pc);
  if (survey) {
    survey->waitForKey(pc);
    return;
  }
  Nanos slept = 0;
  for (;;) {
    if (playback) {
      if (skippingKeyWait(pc)) return;
      holdPlayback(pc);
    }
    const Nanos wall = page::wallNow();
    const std::optional<Nanos> limit = page::steppedLimit();
    // Stepped, a key given while the game was held came at the held moment.
    if (limit) service(pc, wall);
    if (!pc.keyBuffer().empty()) return;
    Nanos reached = limit ? std::max(*limit, pc.now()) : pacer.follow(wall, pc.now(), slept);
    // A replayed key comes at its own time, not a little after it.
    const std::optional<Nanos> next = player ? player->nextCommandTime() : std::nullopt;
    if (next && *next > pc.now()) reached = std::min(reached, *next);
    pc.advanceTo(reached);
    runScript(pc, true);
    service(pc, wall);
    if (!pc.keyBuffer().empty()) return;
    if (limit) page::reportHeld(pc.now());

    Nanos wait = limit ? kHeldSliceMs * kMillisecond : kKeyWaitSlice;
    if (next && !limit) wait = std::clamp<Nanos>(pacer.wallFor(*next) - wall, 0, wait);
    yieldFor(pc, wait);
    slept = wait;
  }
}

// Stepped: the game stays at its first host call at or past the limit, the
// picture shown and keys taken, until the test moves the limit on. A key
// given meanwhile is stamped with this very moment, as a script's key is.
void WebPlatform::Impl::holdAtLimit(Pc& pc) {
  for (;;) {
    // Keys first: those the test gave before it moved the limit belong here.
    service(pc, page::wallNow());
    const std::optional<Nanos> limit = page::steppedLimit();
    // The skip to the next hole goes past the limit.
    if (!limit || pc.now() < *limit || (playback && playback->skipTo())) return;
    page::reportHeld(pc.now());
    emscripten_sleep(kHeldSliceMs);
  }
}

void WebPlatform::Impl::yieldFor(Pc& pc, Nanos length) {
  sleepFor(length);
  lastTurn = page::wallNow();
  if (page::standStillNow()) standStill(pc);
}

void WebPlatform::Impl::takeKeys(Pc& pc) {
  page::reportTime(pc.now());
  while (const std::optional<KeyPress> key = page::nextKey()) deliver(pc, *key);
}

void WebPlatform::Impl::service(Pc& pc, Nanos wall) {
  takeKeys(pc);
  if (wall - lastPresent >= kRefresh || page::steppedLimit()) {
    lastPresent = wall;
    present(pc);
  }
}

// The whole PC stands still, its clocks and its speaker too, while the page
// is hidden; then it goes on as though no time had passed.
void WebPlatform::Impl::standStill(Pc& pc) {
  const Nanos stopped = page::wallNow();
  page::holdSound(true);
  while (page::standStillNow()) sleepFor(5 * kKeyWaitSlice);
  page::holdSound(false);
  pacer.anchor(page::wallNow(), pacer.emulatedAt(stopped));
  lastTurn = page::wallNow();
  present(pc);
}

namespace {

void toRgba(const Picture& picture, int fromRow, std::vector<std::uint8_t>& rgba) {
  const auto first = static_cast<std::size_t>(fromRow) * picture.width;
  const auto pixels = static_cast<std::size_t>(picture.height - fromRow) * picture.width;
  rgba.resize(pixels * 4);
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    std::memcpy(&rgba[pixel * 4], &picture.rgb[(first + pixel) * 3], 3);
    rgba[pixel * 4 + 3] = 0xFF;
  }
}

}  // namespace

// The picture of the game goes to the page as it is; the open key picker
// goes beside it, as the rows it covers, for the page to lay over the canvas.
void WebPlatform::Impl::present(const Pc& pc) {
  Picture picture = renderScreen(pc);
  toRgba(picture, 0, drawn);
  const KeyPicker& picker = page::gamepadKeys().picker();
  drawnCover.clear();
  if (picker.isOpen()) {
    picker.drawOver(picture);
    toRgba(picture, KeyPicker::kTop, drawnCover);
  }
  if (drawn == shown && drawnCover == shownCover) return;
  page::show(drawn.data(), picture.width, picture.height, drawnCover.empty() ? nullptr : drawnCover.data(),
             KeyPicker::kTop);
  shown.swap(drawn);
  shownCover.swap(drawnCover);
}

void WebPlatform::Impl::deliver(Pc& pc, KeyPress key) {
  if (playback) {
    const int speed = playback->speed();
    playback->press(key, pc.now(), pc.framesRun());
    if (playback->speed() != speed) pacer.setRate(page::wallNow(), pc.now(), playback->speed());
    showPlayback(pc);
    return;
  }
  key.stamp = pc.now();
  key.call = pc.callsAtThisTime();
  if (pc.keyBuffer().push(key) && recorder) recorder->record(key);
}

void WebPlatform::Impl::runScript(Pc& pc, bool keyWait) {
  if (player) runScriptRecorded(*player, pc, keyWait, recorder ? &*recorder : nullptr);
}

WebPlatform::WebPlatform(PageOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WebPlatform::~WebPlatform() = default;

void WebPlatform::sync(Pc& pc) { impl_->sync(pc); }

void WebPlatform::waitForKey(Pc& pc) { impl_->waitForKey(pc); }

bool WebPlatform::standBy(Pc& pc, Nanos longest) {
  impl_->yieldFor(pc, std::min(longest, kKeyWaitSlice));
  bool dropped = false;
  while (page::nextKey()) dropped = true;
  impl_->present(pc);
  jumped(pc);
  return dropped;
}

void WebPlatform::jumped(const Pc& pc) {
  impl_->pacer.anchor(page::wallNow(), pc.now());
  impl_->lastPresent = INT64_MIN / 2;
}

void WebPlatform::tone(const Tone& tone) {
  // A playback sounds at its own speed only.
  if (impl_->survey || (impl_->playback && (impl_->playback->skipTo() || impl_->playback->speed() != 1))) return;
  const Nanos delay = impl_->pacer.wallFor(tone.start) - page::wallNow();
  page::tone(tone, std::max<Nanos>(0, delay));
}

// Playback. The skip to the next hole runs the game at full speed, without a
// picture or a sound, up to the hole's start, past a stepped page's limit;
// paused, the game stands still at its next host call while the page goes
// on showing it and taking keys.

bool WebPlatform::Impl::skipping(Pc& pc) {
  const std::optional<Nanos> until = playback->skipTo();
  if (!until) return false;
  runScript(pc);
  if (pc.now() >= *until) {
    endSkip(pc);
    return false;
  }
  if (page::wallNow() - lastTurn >= kLongestRun) {
    takeKeys(pc);
    showPlayback(pc);
    yieldFor(pc, 0);
  }
  return true;
}

bool WebPlatform::Impl::skippingKeyWait(Pc& pc) {
  for (std::optional<Nanos> until = playback->skipTo(); until; until = playback->skipTo()) {
    runScript(pc, true);
    if (!pc.keyBuffer().empty()) return true;
    if (pc.now() >= *until) {
      endSkip(pc);
      return false;
    }
    // Nothing happens between two keys but the wait: time jumps to the next.
    const std::optional<Nanos> next = player->nextCommandTime();
    pc.advanceTo(next ? std::min(*next, *until) : *until);
  }
  return false;
}

void WebPlatform::Impl::endSkip(Pc& pc) {
  playback->skipDone();
  pacer.setRate(page::wallNow(), pc.now(), playback->speed());
  lastPresent = INT64_MIN / 2;  // the hole's picture at once
  showPlayback(pc);
}

void WebPlatform::Impl::holdPlayback(Pc& pc) {
  showPlayback(pc);
  if (!playback->holding(pc.now(), pc.framesRun())) return;
  present(pc);
  while (playback->holding(pc.now(), pc.framesRun()) && !playback->skipTo()) {
    service(pc, page::wallNow());
    showPlayback(pc, true);
    yieldFor(pc, page::steppedLimit() ? kHeldSliceMs * kMillisecond : kKeyWaitSlice);
  }
  // A step runs its frame at once; going on, the time is paced from now.
  pacer.setRate(page::wallNow(), pc.now(), playback->speed());
}

void WebPlatform::Impl::showPlayback(const Pc& pc, bool held) {
  std::string status = playback->status(pc.now(), player && player->usedUp());
  if (!held && status == playbackShown) return;
  page::showPlayback(status, pc.framesRun(), held);
  playbackShown = std::move(status);
}

}  // namespace quib
