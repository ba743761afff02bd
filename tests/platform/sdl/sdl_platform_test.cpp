#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/png_file.h"
#include "app/script.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/screen_picture.h"
#include "manual_window_clock.h"

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;
constexpr Nanos kNineThirty = (9 * 3600 + 30 * 60) * kSecond + 250 * ms;
// The time of day on the window's clock as the tests begin.
constexpr Nanos kTeaTime = (16 * 3600 + 5 * 60 + 7) * kSecond + 430 * ms;

SDL_Event keyDown(SDL_Scancode place, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

std::filesystem::path tempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("quibroll-sdl-" + std::to_string(::getpid()) + "-" + name);
}

class SdlWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Run by hand, the tests still need no display and no sound card.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  void open(WindowOptions options = WindowOptions{kNineThirty, {}, {}}) {
    platform = std::make_unique<SdlPlatform>(std::move(options), clock);
    pc = std::make_unique<Pc>(*platform, PcSettings{platform->startOfDay(), std::filesystem::temp_directory_path()});
  }

  // Lets the window take the events pushed so far, without emulated time passing.
  void takeEvents() {
    clock.pass(5 * ms);
    platform->sync(*pc);
  }

  std::vector<KeyPress> waitingKeys() {
    std::vector<KeyPress> keys;
    while (const auto key = pc->keyBuffer().pop()) keys.push_back(*key);
    return keys;
  }

  // A frame of a tiny game: draw, run the frame delay, poll a key.
  std::string frame(int n) {
    pc->GPRINT(std::to_string(n), 1, 1, 3, 0, -1);
    pc->PUTSPRITE(static_cast<std::int16_t>(n % 300), 100, Sprite{});
    pc->FRAMEDELAY(160);  // one millisecond
    return pc->POLLKEY();
  }

  ManualWindowClock clock{kTeaTime};
  std::unique_ptr<SdlPlatform> platform;
  std::unique_ptr<Pc> pc;
};

TEST_F(SdlWindow, OpensAWindowTitledQuibRollAndRunsAGame) {
  open();
  bool titled = false;
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id); window != nullptr) {
      titled = titled || std::string(SDL_GetWindowTitle(window)) == "QuibRoll";
      EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    }
  }
  EXPECT_TRUE(titled);
  pc->PLAYSCREEN();
  pc->SETCOLORS(1, 1);
  pc->TONE(440, 0.5);
  for (int n = 0; n < 30; ++n) EXPECT_EQ(frame(n), "");
  pc->TEXTSCREEN(80);
  pc->TPRINT("QUIBROLL", 12, 36, 0, -1);
  EXPECT_EQ(pc->POLLKEY(), "");
}

TEST_F(SdlWindow, TheStartOfDayIsTheClockAskedForOrTheWallClock) {
  open();
  EXPECT_EQ(platform->startOfDay(), kNineThirty);
  platform.reset();
  clock.pass(kSecond);
  open(WindowOptions{});
  EXPECT_EQ(platform->startOfDay(), kTeaTime + kSecond);
}

struct EventCase {
  SDL_Scancode place;
  SDL_Keycode sym;
  Uint16 mod;
  std::uint8_t code;
  std::uint8_t scan;
};

TEST_F(SdlWindow, KeyPressesReachTheKeyboardBufferAsPcCodes) {
  open();
  const std::vector<EventCase> cases = {
      {SDL_SCANCODE_E, SDLK_e, KMOD_NONE, 'e', 18},
      {SDL_SCANCODE_D, SDLK_d, KMOD_LSHIFT, 'D', 32},
      {SDL_SCANCODE_S, SDLK_s, KMOD_CAPS, 'S', 31},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT, '+', 13},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, '+', 78},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13, 28},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27, 1},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32, 57},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0, 72},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, 0, 81},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0, 59},
      {SDL_SCANCODE_2, SDLK_2, KMOD_NONE, '2', 3},
  };
  pc->WAITTICKS(3);
  for (const EventCase& c : cases) push(keyDown(c.place, c.sym, c.mod));
  takeEvents();
  const std::vector<KeyPress> keys = waitingKeys();
  ASSERT_EQ(keys.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(keys[i].code, cases[i].code) << i;
    EXPECT_EQ(keys[i].scan, cases[i].scan) << i;
    EXPECT_EQ(keys[i].stamp, pc->now()) << i;
  }
}

TEST_F(SdlWindow, TheGameReadsTheKeysThroughItsOwnCalls) {
  open();
  push(keyDown(SDL_SCANCODE_Q, SDLK_q));
  push(keyDown(SDL_SCANCODE_DOWN, SDLK_DOWN));
  push(keyDown(SDL_SCANCODE_G, SDLK_g));
  clock.pass(5 * ms);
  EXPECT_EQ(pc->POLLKEY(), "q");
  EXPECT_EQ(pc->POLLKEY(), std::string({'\0', char(80)}));
  const KeyPress g = pc->WAITKEY();
  EXPECT_EQ(g.code, 'g');
  EXPECT_EQ(g.scan, 34);
}

TEST_F(SdlWindow, FullScreenKeysNeverReachTheGame) {
  open();
  push(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  push(keyDown(SDL_SCANCODE_F11, SDLK_F11));
  push(keyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT));
  push(keyDown(SDL_SCANCODE_A, SDLK_a));
  takeEvents();
  const std::vector<KeyPress> keys = waitingKeys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 'a');
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheRunCleanly) {
  open();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  clock.pass(5 * ms);
  try {
    for (int n = 0; n < 100; ++n) frame(n);
    FAIL() << "the run went on";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.message, "");
  }
}

TEST_F(SdlWindow, ClosingTheWindowEndsAKeyWait) {
  open();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  clock.at(clock.now() + 50 * ms, quit);
  try {
    pc->WAITKEY();
    ADD_FAILURE() << "a key arrived";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(pc->now(), 50 * ms);
  }
}

// The window's clock is tied to emulated time as the window opens: a wait
// takes its emulated time on it, neither less nor more.
TEST_F(SdlWindow, AWaitTakesItsEmulatedTimeOnTheWallClock) {
  const Nanos start = clock.now();
  open();
  EXPECT_EQ(pc->POLLKEY(), "");
  pc->FRAMEDELAY(16000);  // 100 ms of the delay loop
  EXPECT_EQ(clock.now() - start, 100 * ms);
  EXPECT_EQ(pc->now(), 100 * ms);
}

TEST_F(SdlWindow, ShortFramesAddUpToTheirEmulatedTime) {
  const Nanos start = clock.now();
  open();
  for (int n = 0; n < 100; ++n) frame(n);
  EXPECT_EQ(pc->now(), 100 * ms);
  EXPECT_EQ(clock.now() - start, 100 * ms);
}

// The game's very first call is the title's two-second wait: the clock of the
// window starts when it opens, not at that first call.
TEST_F(SdlWindow, TheFirstWaitAfterTheWindowOpensLastsItsTime) {
  const Nanos start = clock.now();
  open();
  clock.pass(30 * ms);  // the game takes its time to begin
  pc->FRAMEDELAY(16000);
  EXPECT_EQ(clock.now() - start, 100 * ms);
  EXPECT_EQ(pc->now(), 100 * ms);
}

TEST_F(SdlWindow, DropsTheBacklogAfterAStall) {
  open();
  pc->WAITTICKS(1);
  const Nanos emulated = pc->now();
  clock.pass(700 * ms);  // the machine stalls
  const Nanos start = clock.now();
  for (int i = 0; i < 3; ++i) pc->FRAMEDELAY(16000);
  // The first delay finds the window far behind and starts again from now;
  // the two after it are paced. Racing to catch up would take no time at all.
  EXPECT_EQ(clock.now() - start, 200 * ms);
  EXPECT_EQ(pc->now(), emulated + 300 * ms);
}

TEST_F(SdlWindow, WhileWaitingForAKeyEmulatedTimeFollowsTheWallClock) {
  open();
  pc->WAITTICKS(1);
  const Nanos before = pc->now();
  clock.at(clock.now() + 150 * ms, keyDown(SDL_SCANCODE_N, SDLK_n));
  const KeyPress key = pc->WAITKEY();
  EXPECT_EQ(key.code, 'n');
  EXPECT_EQ(key.stamp, pc->now());
  EXPECT_EQ(pc->now() - before, 150 * ms);
}

TEST_F(SdlWindow, WithoutADisplayItSaysSoInOneLine) {
  const char* was = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = was != nullptr ? was : "";
  ::setenv("SDL_VIDEODRIVER", "nowhere", 1);
  try {
    SdlPlatform window(WindowOptions{});
    ADD_FAILURE() << "a window opened";
  } catch (const FatalError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("quibroll: no display: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("quibroll: no display: ").size());
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
}

// With no window system at all SDL would fall back to a driver without a
// screen; the player must hear that there is no display instead.
TEST_F(SdlWindow, WithoutAWindowSystemItSaysSoInOneLine) {
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a console display may be reachable here";
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    ::unsetenv(name);
  }
  try {
    SdlPlatform window(WindowOptions{});
    ADD_FAILURE() << "a window opened";
  } catch (const FatalError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("quibroll: no display: ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(SdlWindow, RecordsTheSessionAsAScript) {
  const auto file = tempFile("record.txt");
  open(WindowOptions{kNineThirty, file, {}});
  pc->WAITTICKS(2);
  push(keyDown(SDL_SCANCODE_E, SDLK_e));
  push(keyDown(SDL_SCANCODE_F11, SDLK_F11));
  takeEvents();
  const Nanos first = pc->now();
  pc->WAITTICKS(5);
  push(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  push(keyDown(SDL_SCANCODE_UP, SDLK_UP));
  takeEvents();
  const Nanos second = pc->now();

  // Written as it goes: the file is complete while the window is still open.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), headerLine() + "clock 09:30:00.25\n" + keyLines(KeyPress{'e', 18, first}) +
                            keyLines(KeyPress{0, 72, second}));
  EXPECT_NE(text.str().find("\nkey e\n"), std::string::npos);

  // And it replays: the same keys at the same emulated times.
  const ParsedScript parsed = parseScript(text.str());
  ASSERT_TRUE(parsed.script.has_value());
  ASSERT_EQ(parsed.script->commands.size(), 2u);
  EXPECT_EQ(parsed.script->clock, kNineThirty);
  EXPECT_EQ(parsed.script->commands[0].at, first);
  EXPECT_EQ(parsed.script->commands[1].at, second);
  EXPECT_EQ(parsed.script->commands[1].key.scan, 72);
  platform.reset();
  in.close();  // Windows removes no file that is open
  std::filesystem::remove(file);
}

TEST_F(SdlWindow, AnUnwritableRecordingIsAFatalError) {
  EXPECT_THROW(open(WindowOptions{kNineThirty, std::filesystem::path("/nonexistent-dir/rec.txt"), {}}), FatalError);
}

TEST_F(SdlWindow, ReplaysAScriptsKeysAtTheirTimes) {
  const ParsedScript parsed = parseScript("clock 08:00:00\nwait 50ms\nkey e\nat 0.2\nkey Up\n");
  ASSERT_TRUE(parsed.script.has_value());
  const auto file = tempFile("replay-record.txt");
  open(WindowOptions{std::nullopt, file, parsed.script});
  const Nanos start = clock.now();
  const KeyPress e = pc->WAITKEY();
  EXPECT_EQ(e.code, 'e');
  EXPECT_EQ(e.stamp, 50 * ms);
  EXPECT_EQ(pc->now(), 50 * ms);
  const KeyPress up = pc->WAITKEY();
  EXPECT_EQ(up.scan, 72);
  EXPECT_EQ(up.stamp, 200 * ms);
  EXPECT_EQ(clock.now() - start, 200 * ms);
  // Real keys still count during a replay, and the recording holds both.
  push(keyDown(SDL_SCANCODE_Q, SDLK_q));
  takeEvents();
  EXPECT_EQ(pc->POLLKEY(), "q");
  platform.reset();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const ParsedScript recorded = parseScript(text.str());
  ASSERT_TRUE(recorded.script.has_value());
  ASSERT_EQ(recorded.script->commands.size(), 3u);
  EXPECT_EQ(recorded.script->commands[0].at, 50 * ms);
  EXPECT_EQ(recorded.script->commands[1].at, 200 * ms);
  EXPECT_EQ(recorded.script->commands[2].key.code, 'q');
  in.close();  // Windows removes no file that is open
  std::filesystem::remove(file);
}

TEST_F(SdlWindow, AScriptsQuitEndsTheRun) {
  const ParsedScript parsed = parseScript("wait 30ms\nquit\n");
  ASSERT_TRUE(parsed.script.has_value());
  open(WindowOptions{kNineThirty, {}, parsed.script});
  try {
    pc->WAITKEY();
    ADD_FAILURE() << "a key arrived";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(pc->now(), 30 * ms);
  }
}

// What the window does for a player besides the game: F12 screenshots, and
// the whole PC standing still while the window is inactive, when asked.

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

WindowOptions screenshotsTo(const std::filesystem::path& folder) {
  WindowOptions options{kNineThirty, {}, {}};
  options.screenshotDirectory = folder;
  return options;
}

TEST_F(SdlWindow, F12SavesWhatTheScreenShowsAndNeverReachesTheGame) {
  const std::filesystem::path folder = tempFile("shots");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  open(screenshotsTo(folder));
  pc->PLAYSCREEN();
  pc->SETCOLORS(1, 1);
  pc->GPRINT("QUIBROLL", 10, 10, 3, 0, -1);
  ::testing::internal::CaptureStderr();
  push(keyDown(SDL_SCANCODE_F12, SDLK_F12));
  push(keyDown(SDL_SCANCODE_A, SDLK_a));
  takeEvents();
  const std::string said = ::testing::internal::GetCapturedStderr();

  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::regex_match(shots[0].filename().string(), std::regex(R"(quibroll-\d{8}-\d{6}\.png)"))) << shots[0];
  EXPECT_EQ(said, "quibroll: screenshot saved as " + shots[0].string() + "\n");
  // The same picture as a headless shot of the same screen.
  const std::filesystem::path expected = tempFile("expected.png");
  writePng(expected, renderScreen(*pc));
  EXPECT_EQ(contentsOf(shots[0]), contentsOf(expected));
  const std::vector<KeyPress> keys = waitingKeys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 'a');
  std::filesystem::remove(expected);
  std::filesystem::remove_all(folder);
}

TEST_F(SdlWindow, AScreenshotThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
  open(screenshotsTo(tempFile("missing") / "folder"));
  ::testing::internal::CaptureStderr();
  push(keyDown(SDL_SCANCODE_F12, SDLK_F12));
  takeEvents();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("quibroll: no screenshot: cannot write the picture ", 0), 0u) << said;
  EXPECT_NO_THROW(pc->WAITTICKS(1));
}

SDL_Event windowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  return event;
}

// How far emulated time moves while the game waits for a key that comes
// 500 ms of the window's time after the window lost its activity by `away`,
// and 100 ms after it was given it back by `back`.
Nanos keyWaitAcrossAnInactiveSpell(Pc& pc, ManualWindowClock& clock, SDL_WindowEventID away, SDL_WindowEventID back) {
  const Nanos before = pc.now();
  const Nanos start = clock.now();
  clock.at(start, windowEvent(away));
  clock.at(start + 400 * ms, windowEvent(back));
  clock.at(start + 500 * ms, keyDown(SDL_SCANCODE_G, SDLK_g));
  const KeyPress key = pc.WAITKEY();
  EXPECT_EQ(key.code, 'g');
  EXPECT_EQ(clock.now() - start, 500 * ms);
  return pc.now() - before;
}

TEST_F(SdlWindow, WhenAskedTheWholePcStandsStillWhileTheWindowIsInactive) {
  const struct {
    const char* what;
    SDL_WindowEventID away, back;
  } spells[] = {
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  WindowOptions options{kNineThirty, {}, {}};
  options.pauseWhenInactive = true;
  open(std::move(options));
  for (const auto& spell : spells) {
    SCOPED_TRACE(spell.what);
    const Nanos timeOfDay = pc->timeOfDay();
    const Nanos moved = keyWaitAcrossAnInactiveSpell(*pc, clock, spell.away, spell.back);
    // Only the 100 ms after the window came back count, on the PC's clock too.
    EXPECT_EQ(moved, 100 * ms);
    EXPECT_EQ(pc->timeOfDay() - timeOfDay, moved);
    // The pacing goes on from there: a wait of four ticks takes its time.
    const Nanos wallBefore = clock.now();
    const Nanos emulatedBefore = pc->now();
    pc->WAITTICKS(4);
    EXPECT_GE(pc->now() - emulatedBefore, 150 * ms);
    EXPECT_EQ(clock.now() - wallBefore, pc->now() - emulatedBefore);
  }
}

TEST_F(SdlWindow, OtherwiseTheGameRunsOnWhileTheWindowIsInactive) {
  open();
  const Nanos moved =
      keyWaitAcrossAnInactiveSpell(*pc, clock, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(moved, 500 * ms);
}

}  // namespace
}  // namespace quib
