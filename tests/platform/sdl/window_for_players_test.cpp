// What the window does for a player besides the game: F12 screenshots, and
// the whole PC standing still while the window is inactive, when asked.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/pc.h"
#include "host/screen_picture.h"
#include "platform/headless/png_file.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_platform.h"

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;

// Read as binary and in one piece, so that two pictures can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// SDL returns 1 only for an event it queued; 0 means an event filter dropped it, which fails here
// as well. A failed ASSERT leaves this function only, and the calling test runs on.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event keyDown(SDL_Scancode place, SDL_Keycode sym) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = sym;
  return event;
}

SDL_Event windowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  return event;
}

class PlayersWindow : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already chosen in the environment. This has to come before
  // the first open(), since SDL reads the variables when it starts up.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  // Process id and test name together give each test a folder of its own, even when tests run in
  // parallel processes. The constructor runs while its test is the current one, so the test info
  // is there to be asked.
  PlayersWindow()
      : folder(std::filesystem::temp_directory_path() /
               ("quibroll-players-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  // The PC was built on a reference to the platform, so it goes first. The folder is removed last,
  // once nothing that was given its path is alive.
  ~PlayersWindow() override {
    pc.reset();
    platform.reset();
    std::filesystem::remove_all(folder);
  }

  // An empty path stands for the test's own folder. The platform must exist before the PC, which
  // is built on it and takes its start of day from it; that is noon, far from midnight.
  void open(bool pauseWhenInactive = false, std::filesystem::path screenshots = {}) {
    WindowOptions options;
    options.startOfDay = 12 * 3600 * kSecond;
    options.pauseWhenInactive = pauseWhenInactive;
    options.screenshotDirectory = screenshots.empty() ? folder : screenshots;
    platform = std::make_unique<SdlPlatform>(std::move(options));
    pc = std::make_unique<Pc>(*platform, PcSettings{platform->startOfDay(), folder});
  }

  // The platform is opened without a clock of the test's own, so the 5 ms before the sync have to
  // go by in real time.
  void takeEvents() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform->sync(*pc);
  }

  // Only .png files count, so a test can keep its comparison picture in the same folder under
  // another extension. The order of the paths is whatever the file system gives.
  std::vector<std::filesystem::path> screenshots() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".png") found.push_back(entry.path());
    }
    return found;
  }

  std::filesystem::path folder;
  std::unique_ptr<SdlPlatform> platform;
  std::unique_ptr<Pc> pc;
};

TEST(Screenshots, AreNamedForTheLocalTimeAndNeverOverwritten) {
  std::tm local{};
  // The C calendar counts years from 1900 and months from 0: year 124 and month 2 are March 2024,
  // hence 20240301 in the name.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 1;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 2;
  EXPECT_EQ(screenshotName(local), "quibroll-20240301-090502.png");
  EXPECT_EQ(screenshotName(local, 3), "quibroll-20240301-090502-3.png");

  const auto folder = std::filesystem::temp_directory_path() / ("quibroll-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Picture picture{2, 1, {255, 0, 0, 0, 0, 255}};
  const std::time_t when = std::mktime(&local);
  const auto first = saveScreenshot(folder, picture, when);
  const auto second = saveScreenshot(folder, picture, when);
  EXPECT_EQ(first.filename(), "quibroll-20240301-090502.png");
  EXPECT_EQ(second.filename(), "quibroll-20240301-090502-2.png");
  EXPECT_TRUE(std::filesystem::is_regular_file(first));
  EXPECT_TRUE(std::filesystem::is_regular_file(second));
  std::filesystem::remove_all(folder);
}

TEST_F(PlayersWindow, F12SavesWhatTheScreenShowsAndNeverReachesTheGame) {
  open();
  pc->PLAYSCREEN();
  pc->SETCOLORS(1, 1);
  pc->GPRINT("QUIBROLL", 10, 10, 3, 0, -1);
  ::testing::internal::CaptureStderr();
  push(keyDown(SDL_SCANCODE_F12, SDLK_F12));
  // The letter follows F12 in the queue. Its arrival shows that the events after F12 were still
  // handled, and its being alone in the buffer shows that F12 left no key.
  push(keyDown(SDL_SCANCODE_A, SDLK_a));
  takeEvents();
  const std::string said = ::testing::internal::GetCapturedStderr();

  const auto shots = screenshots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::regex_match(shots[0].filename().string(), std::regex(R"(quibroll-\d{8}-\d{6}\.png)")))
      << shots[0];
  EXPECT_EQ(said, "quibroll: screenshot saved as " + shots[0].string() + "\n");
  // The same picture as a headless shot of the same screen.
  writePng(folder / "expected.picture", renderScreen(*pc));
  // Nothing is drawn between the key and this second rendering, so the two files can only differ
  // if the window's picture or its encoding does.
  EXPECT_EQ(contentsOf(shots[0]), contentsOf(folder / "expected.picture"));
  const auto key = pc->keyBuffer().pop();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 'a');
  EXPECT_FALSE(pc->keyBuffer().pop());
}

TEST_F(PlayersWindow, AScreenshotThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
  // The fixture has just made its folder afresh and empty, so the parent "missing" does not exist
  // and the write must fail.
  open(false, folder / "missing" / "folder");
  ::testing::internal::CaptureStderr();
  push(keyDown(SDL_SCANCODE_F12, SDLK_F12));
  takeEvents();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix and leaves the rest of the message open.
  EXPECT_EQ(said.rfind("quibroll: no screenshot: cannot write the picture ", 0), 0u) << said;
  EXPECT_NO_THROW(pc->WAITTICKS(1));
}

// How far emulated time moves while the game waits for a key that comes
// 500 ms of wall time after the window lost its activity by `away`, and 100 ms
// after it was given it back by `back`.
Nanos keyWaitAcrossAnInactiveSpell(Pc& pc, SDL_WindowEventID away, SDL_WindowEventID back) {
  const Nanos before = pc.now();
  // WAITKEY blocks the test's own thread, so a second one plays the user: away at 0 ms, back at
  // 400 ms, the key at 500 ms. SDL allows events to be pushed from another thread.
  std::thread player([away, back] {
    SDL_Event event = windowEvent(away);
    SDL_PushEvent(&event);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    event = windowEvent(back);
    SDL_PushEvent(&event);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    event = keyDown(SDL_SCANCODE_G, SDLK_g);
    SDL_PushEvent(&event);
  });
  const KeyPress key = pc.WAITKEY();
  // Destroying a thread that was not joined would end the whole program. The key is the last thing
  // the thread pushes, so there is hardly anything left to wait for.
  player.join();
  EXPECT_EQ(key.code, 'g');
  return pc.now() - before;
}

TEST_F(PlayersWindow, WhenAskedTheWholePcStandsStillWhileTheWindowIsInactive) {
  const struct {
    const char* what;
    SDL_WindowEventID away, back;
  } spells[] = {
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  // One window serves both spells, so the second also shows that the first left no pause behind.
  open(true);
  for (const auto& spell : spells) {
    SCOPED_TRACE(spell.what);
    const Nanos clock = pc->timeOfDay();
    const Nanos moved = keyWaitAcrossAnInactiveSpell(*pc, spell.away, spell.back);
    // Only the 100 ms after the window came back count, on the PC's clock too.
    EXPECT_GE(moved, 50 * ms);
    // The limits are wide because real sleeps overrun. About 100 ms is expected; had the pause not
    // worked, some 500 ms would have counted, well above the limit.
    EXPECT_LT(moved, 300 * ms);
    EXPECT_EQ(pc->timeOfDay() - clock, moved);
    // The pacing goes on from there: a wait of four ticks takes its time.
    const auto wallBefore = std::chrono::steady_clock::now();
    pc->WAITTICKS(4);
    // Only a lower limit, since a busy machine may take longer. Racing to make up for the paused
    // time would fall short of it.
    EXPECT_GE(std::chrono::steady_clock::now() - wallBefore, std::chrono::milliseconds(150));
  }
}

TEST_F(PlayersWindow, OtherwiseTheGameRunsOnWhileTheWindowIsInactive) {
  open(false);
  const Nanos moved = keyWaitAcrossAnInactiveSpell(*pc, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED);
  // The same 500 ms without the pause: 450 leaves some slack, yet lies far above the 100 ms or so
  // that a paused PC would count.
  EXPECT_GE(moved, 450 * ms);
}

}  // namespace
}  // namespace quib
