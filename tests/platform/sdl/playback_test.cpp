// Watching a recording: the playback keys, the speed, the pause, the frame
// step and the skip to the next hole, in the window under SDL's offscreen
// driver, with the emulated time checked against the window's clock.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/script.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "manual_window_clock.h"
#include "platform/sdl/playback_title.h"
#include "platform/sdl/sdl_platform.h"

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;
constexpr KeyPress kSpace{' ', 57, 0, 0};
constexpr KeyPress kPlus{'+', 13, 0, 0};

// The window's title is the playback's status under the game's name.
TEST(PlaybackTitle, TheTitleShowsTimeHoleSpeedAndPause) {
  PlaybackControls controls({10 * kSecond});
  EXPECT_EQ(playbackTitle(controls, 5 * kSecond, false), "QuibRoll replay - 0:00:05 - 1x");
  controls.press(kPlus, 0, 0);
  EXPECT_EQ(playbackTitle(controls, 3725 * kSecond, false), "QuibRoll replay - 1:02:05 - hole 1 - 2x");
  controls.press(kSpace, 0, 0);
  EXPECT_EQ(playbackTitle(controls, 11 * kSecond, false),
            "QuibRoll replay - 0:00:11 - hole 1 - paused (Space goes on, . steps)");
  EXPECT_EQ(playbackTitle(controls, 12 * kSecond, true),
            "QuibRoll replay - 0:00:12 - hole 1 - the recording has ended");
}

std::string windowTitle() {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
  }
  return "";
}

SDL_Event keyDown(SDL_Scancode place, SDL_Keycode sym) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = sym;
  return event;
}

void push(SDL_Event event) { SDL_PushEvent(&event); }

class PlaybackWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void open(std::vector<Nanos> holeStarts) {
    // A recording whose one key lies far ahead: it has not ended.
    WindowOptions options{12 * 3600 * kSecond, {}, parseScript("at 10000\nkey G\n").script};
    options.playback = std::move(holeStarts);
    platform = std::make_unique<SdlPlatform>(std::move(options), clock);
    pc = std::make_unique<Pc>(*platform, PcSettings{platform->startOfDay(), std::filesystem::temp_directory_path()});
  }
  // A play frame of a millisecond; the playback keys never reach the game.
  void frame() {
    pc->FRAMEDELAY(160);
    EXPECT_EQ(pc->POLLKEY(), "");
  }
  ManualWindowClock clock;
  std::unique_ptr<SdlPlatform> platform;
  std::unique_ptr<Pc> pc;
};

TEST_F(PlaybackWindow, FasterTheEmulatedTimeRunsAheadOfTheWallClock) {
  open({});
  for (int i = 0; i < 4; ++i) push(keyDown(SDL_SCANCODE_EQUALS, SDLK_PLUS));
  frame();
  frame();
  EXPECT_EQ(windowTitle(), "QuibRoll replay - 0:00:00 - 16x");
  Nanos wallStart = clock.now();
  Nanos start = pc->now();
  while (pc->now() - start < 3 * kSecond) frame();
  // Three seconds of play in a sixteenth of their time; at 1x they would take three.
  EXPECT_EQ(pc->now() - start, 3 * kSecond);
  EXPECT_EQ(clock.now() - wallStart, 3 * kSecond / 16);
  push(keyDown(SDL_SCANCODE_MINUS, SDLK_MINUS));
  while (windowTitle().find("8x") == std::string::npos && pc->now() - start < 4 * kSecond) frame();
  EXPECT_EQ(windowTitle(), "QuibRoll replay - 0:00:03 - 8x");
  // And a second of play in an eighth of a second.
  wallStart = clock.now();
  start = pc->now();
  while (pc->now() - start < kSecond) frame();
  EXPECT_EQ(pc->now() - start, kSecond);
  EXPECT_EQ(clock.now() - wallStart, kSecond / 8);
}

TEST_F(PlaybackWindow, PausedTheEmulatedTimeStandsStillAndAStepRunsOneFrame) {
  open({});
  frame();
  // The player pauses, steps once, and goes on, a third of a second apart.
  const Nanos wallStart = clock.now();
  const Nanos start = pc->now();
  clock.at(wallStart + 100 * ms, keyDown(SDL_SCANCODE_SPACE, SDLK_SPACE));
  clock.at(wallStart + 400 * ms, keyDown(SDL_SCANCODE_PERIOD, SDLK_PERIOD));
  clock.at(wallStart + 700 * ms, keyDown(SDL_SCANCODE_SPACE, SDLK_SPACE));
  std::vector<Nanos> frameWalls;
  std::vector<Nanos> frameTimes;
  std::vector<std::int64_t> frameCounts;
  std::vector<Nanos> drawnAt;  // the window's time when each frame draws, after its delay
  while (clock.now() - wallStart < 1000 * ms) {
    pc->FRAMEDELAY(160);
    drawnAt.push_back(clock.now() - wallStart);
    EXPECT_EQ(pc->POLLKEY(), "");
    frameWalls.push_back(clock.now() - wallStart);
    frameTimes.push_back(pc->now() - start);
    frameCounts.push_back(pc->framesRun());
  }
  // Two holds: from the pause to the step, and from the end of the step's
  // one frame to the going on. Each frame is a millisecond of play, and at
  // 1x as long on the window's clock. The pause comes in a frame's delay:
  // the game runs on to the next frame's start, and stands still there.
  std::vector<std::pair<Nanos, Nanos>> holds;  // when each ended: the window's time, the emulated time
  for (std::size_t i = 1; i < frameWalls.size(); ++i) {
    if (frameWalls[i] - frameWalls[i - 1] > 150 * ms) holds.emplace_back(frameWalls[i], frameTimes[i]);
    EXPECT_EQ(frameCounts[i], frameCounts[i - 1] + 1);
  }
  const std::vector<std::pair<Nanos, Nanos>> expected = {{400 * ms, 101 * ms}, {700 * ms, 102 * ms}};
  EXPECT_EQ(holds, expected);
  // The step draws its frame at once, and nothing is drawn while held.
  std::vector<Nanos> drawnFromTheStep;
  for (const Nanos at : drawnAt) {
    if (at >= 400 * ms && at < 700 * ms) drawnFromTheStep.push_back(at);
  }
  EXPECT_EQ(drawnFromTheStep, std::vector<Nanos>{400 * ms});
  // A second of the window's time, 598 ms of it held.
  EXPECT_EQ(clock.now() - wallStart, 1000 * ms);
  EXPECT_EQ(pc->now() - start, 402 * ms);
}

TEST_F(PlaybackWindow, NextHoleRunsAtFullSpeedToTheHolesStart) {
  open({5 * kSecond, 60 * kSecond});
  frame();
  push(keyDown(SDL_SCANCODE_N, SDLK_n));
  frame();
  const Nanos wallStart = clock.now();
  while (pc->now() < 5 * kSecond) frame();
  // The window never waited on the way.
  EXPECT_EQ(clock.now(), wallStart);
  frame();
  frame();
  EXPECT_EQ(windowTitle(), "QuibRoll replay - 0:00:05 - hole 1 - 1x");
  // Back at 1x: the next 50 ms of play take their time.
  const Nanos paced = clock.now();
  const Nanos from = pc->now();
  while (pc->now() - from < 50 * ms) frame();
  EXPECT_EQ(clock.now() - paced, pc->now() - from);
}

}  // namespace
}  // namespace quib
