/*
 * Drives the real SDL window with virtual gamepads and checks which keys arrive in the emulated
 * PC's key buffer. A test changes a pad's state, takeEvents() lets the platform's sync pick it up,
 * and typed() empties the buffer and names the keys. The window's clock is moved by hand while
 * emulated time moves only through the Pc, so the keys' stamps can be compared exactly. Other
 * tests follow the same path into a recording, a screenshot and the pixels of the window, where
 * the key picker may or may not show.
 */
#include "platform/sdl/gamepads.h"

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/key_picker.h"
#include "app/png_file.h"
#include "app/script.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/screen_picture.h"
#include "manual_window_clock.h"
#include "platform/sdl/frame_layout.h"
#include "platform/sdl/sdl_platform.h"

namespace quib {
namespace {

// Half past nine in the morning, counted from midnight: 34,200 seconds.
constexpr Nanos kNineThirty = (9 * 3600 + 30 * 60) * kSecond;

// The process number in the name keeps test runs going on at the same time out of each other's
// files.
std::filesystem::path tempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("quibroll-pads-" + std::to_string(::getpid()) + "-" + name);
}

// Read in binary, so that pictures can be compared byte for byte. A file that cannot be opened
// reads as empty.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A gamepad that is not there: SDL's virtual joystick, with every button and
// axis of a game controller, plugged in as it is made and pulled out as it
// goes.
class VirtualPad {
 public:
  VirtualPad() {
    // SDL counts these calls per subsystem. Each pad adds one of its own and gives it back in
    // unplug(), so a pad can exist before the platform does.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "QuibRoll test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    // The device index shifts as other pads come and go, while the instance id stays with this
    // pad. unplug() needs the id to find it again.
    id_ = SDL_JoystickInstanceID(joystick_);
    // Triggers rest at the bottom of their range.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    // At 0, the middle of the joystick's range, a trigger would count as pulled half-way.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Only sets the state SDL will read at its next joystick update; no event exists until then, so
  // a test calls takeEvents() afterwards.
  void button(SDL_GameControllerButton which, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0);
  }
  // A virtual joystick's axes all run over the whole range of Sint16; a
  // controller's triggers then run from 0 to 32767.
  void axis(SDL_GameControllerAxis which, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, which, value); }

  // May be called twice, as when a test pulls a pad out and the destructor runs later: the null
  // joystick ends the second call, so the subsystem is given back once.
  void unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Detaching wants the present device index, which is looked up by instance id because it may
    // have changed since the pad was attached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

class GamepadWindow : public ::testing::Test {
 protected:
  // The last argument 0 keeps a value already set in the environment, so the tests can be run with
  // another driver from outside. This has to happen before SDL starts its subsystems, which read
  // these names then.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Only the test's own pads: no real one of the machine running it.
    ::setenv("SDL_JOYSTICK_HIDAPI", "0", 0);
  }

  // Called by each test itself and not by a SetUp(), so that a test can choose its options or plug
  // in a pad first. The Pc is built on the platform and takes its start of day from it.
  void open(WindowOptions options = WindowOptions{kNineThirty, {}, {}}) {
    platform = std::make_unique<SdlPlatform>(std::move(options), clock);
    pc = std::make_unique<Pc>(*platform, PcSettings{platform->startOfDay(), std::filesystem::temp_directory_path()});
    takeEvents();
  }

  // Goes in the reverse order of making. Resetting an empty pointer does nothing, so a test may
  // let the platform go earlier, as the recording test does.
  void TearDown() override {
    pads.clear();
    pc.reset();
    platform.reset();
  }

  // The events are taken at once, so the window knows the pad before its first button. The
  // reference stays good when more pads are added, because the vector holds pointers and not the
  // pads themselves.
  VirtualPad& plugIn() {
    pads.push_back(std::make_unique<VirtualPad>());
    takeEvents();
    return *pads.back();
  }

  // Lets the window take what the pads did, emulated time standing still.
  void takeEvents() {
    // Ten milliseconds of window time pass in each call.
    for (int i = 0; i < 2; ++i) {
      clock.pass(5 * kMillisecond);
      platform->sync(*pc);
    }
  }

  // The keys that reached the game since the last look, by their script names.
  std::vector<std::string> typed() {
    std::vector<std::string> names;
    while (const auto key = pc->keyBuffer().pop()) {
      // Holds only if the test has not let emulated time pass between the key and this look, so
      // typed() belongs before the next WAITTICKS.
      EXPECT_EQ(key->stamp, pc->now());
      names.push_back(keyName(key->code, key->scan));
    }
    return names;
  }

  // Events are taken between press and release; otherwise the button would be up again before SDL
  // looked at it, and no press would be seen.
  void tap(VirtualPad& pad, SDL_GameControllerButton button) {
    pad.button(button, true);
    takeEvents();
    pad.button(button, false);
    takeEvents();
  }

  // Declared before the platform that runs on it, and so destroyed after it.
  ManualWindowClock clock;
  std::unique_ptr<SdlPlatform> platform;
  std::unique_ptr<Pc> pc;
  std::vector<std::unique_ptr<VirtualPad>> pads;
  FrameLayout frame;  // where the window shows the picture
  int windowWidth = 0;
};

// What a pad does, and the keys the game receives for it; a button is held
// down until the case is over.
struct PadCase {
  const char* what;
  std::function<void(VirtualPad&)> act;
  std::vector<std::string> keys;
};

TEST_F(GamepadWindow, PadEventsReachTheGameAsTheMappedKeys) {
  open();
  VirtualPad& pad = plugIn();
  const auto press = [](SDL_GameControllerButton button) {
    return [button](VirtualPad& p) { p.button(button, true); };
  };
  const auto axis = [](SDL_GameControllerAxis which, Sint16 value) {
    return [which, value](VirtualPad& p) { p.axis(which, value); };
  };
  // The cases run in this order on one pad and build on each other. Buttons are let go after each
  // case but axes stay where they were put, so "stick held right" types nothing because the case
  // before it already typed Right. Triggers are read on half the scale: -20000 becomes about 6384
  // of 32767 and types nothing, 20000 becomes about 26384 and types G. The picker likewise stays
  // open from its X until A types a key.
  const std::vector<PadCase> cases{
      {"D-pad up", press(SDL_CONTROLLER_BUTTON_DPAD_UP), {"Up"}},
      {"D-pad down", press(SDL_CONTROLLER_BUTTON_DPAD_DOWN), {"Down"}},
      {"D-pad left", press(SDL_CONTROLLER_BUTTON_DPAD_LEFT), {"Left"}},
      {"D-pad right", press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), {"Right"}},
      {"stick right inside the dead zone", axis(SDL_CONTROLLER_AXIS_LEFTX, 12000), {}},
      {"stick right past it", axis(SDL_CONTROLLER_AXIS_LEFTX, 26000), {"Right"}},
      {"stick held right", axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), {}},
      {"stick back", axis(SDL_CONTROLLER_AXIS_LEFTX, 0), {}},
      {"stick up inside the dead zone", axis(SDL_CONTROLLER_AXIS_LEFTY, -15000), {}},
      {"stick up past it", axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), {"Up"}},
      {"stick down", axis(SDL_CONTROLLER_AXIS_LEFTY, 30000), {"Down"}},
      {"stick back", axis(SDL_CONTROLLER_AXIS_LEFTY, 1000), {}},
      {"stick left", axis(SDL_CONTROLLER_AXIS_LEFTX, -20000), {"Left"}},
      {"stick back", axis(SDL_CONTROLLER_AXIS_LEFTX, 0), {}},
      {"the right stick", axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), {}},
      {"A", press(SDL_CONTROLLER_BUTTON_A), {"Space"}},
      {"B", press(SDL_CONTROLLER_BUTTON_B), {"N"}},
      {"Y", press(SDL_CONTROLLER_BUTTON_Y), {"Y"}},
      {"LB", press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), {"1"}},
      {"RB", press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), {"2"}},
      {"Back", press(SDL_CONTROLLER_BUTTON_BACK), {"Q"}},
      {"Start", press(SDL_CONTROLLER_BUTTON_START), {"P"}},
      {"LS", press(SDL_CONTROLLER_BUTTON_LEFTSTICK), {}},
      {"RS", press(SDL_CONTROLLER_BUTTON_RIGHTSTICK), {"+"}},
      {"Guide", press(SDL_CONTROLLER_BUTTON_GUIDE), {}},
      {"a paddle", press(SDL_CONTROLLER_BUTTON_PADDLE1), {}},
      {"LT a little", axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -20000), {}},
      {"LT pulled", axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), {"H"}},
      {"RT pulled", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000), {"G"}},
      {"RT let go", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN), {}},
      {"X opens the picker", press(SDL_CONTROLLER_BUTTON_X), {}},
      {"which the D-pad moves", press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), {}},
      {"the other buttons wait", press(SDL_CONTROLLER_BUTTON_START), {}},
      {"and A types its choice", press(SDL_CONTROLLER_BUTTON_A), {"B"}},
      {"B is N again", press(SDL_CONTROLLER_BUTTON_B), {"N"}},
  };
  // Moves emulated time away from its start, so that a key stamped with the start would fail the
  // check in typed().
  pc->WAITTICKS(2);
  for (const PadCase& c : cases) {
    c.act(pad);
    takeEvents();
    EXPECT_EQ(typed(), c.keys) << c.what;
    // Every button let go again types nothing.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) pad.button(static_cast<SDL_GameControllerButton>(b), false);
    takeEvents();
    EXPECT_EQ(typed(), std::vector<std::string>{}) << c.what << ", let go";
  }
}

TEST_F(GamepadWindow, PadsPluggedInBeforeAndDuringTheGameAllPlay) {
  // Not plugIn(), which would call sync on a platform that does not exist yet.
  VirtualPad& before = *pads.emplace_back(std::make_unique<VirtualPad>());
  open();
  tap(before, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(typed(), std::vector<std::string>{"Space"});

  VirtualPad& second = plugIn();
  VirtualPad& third = plugIn();
  tap(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  tap(third, SDL_CONTROLLER_BUTTON_START);
  tap(before, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(typed(), (std::vector<std::string>{"Left", "P", "Y"}));

  // The second pad pulled out with its stick held: the others play on, and
  // a pad plugged in again starts afresh.
  second.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  takeEvents();
  EXPECT_EQ(typed(), std::vector<std::string>{"Down"});
  second.unplug();
  takeEvents();
  tap(third, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(typed(), std::vector<std::string>{"N"});
  // The pulled-out pad had already typed Down for this position. A second Down shows that its held
  // direction was not carried over to the new pad.
  VirtualPad& again = plugIn();
  again.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  takeEvents();
  EXPECT_EQ(typed(), std::vector<std::string>{"Down"});
}

TEST_F(GamepadWindow, PadKeysAreStampedAndRecordedAsKeyboardKeys) {
  const auto file = tempFile("record.txt");
  open(WindowOptions{kNineThirty, file, {}});
  VirtualPad& pad = plugIn();
  pc->WAITTICKS(3);
  tap(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  // Taking events does not move emulated time, so this is still the moment the button went down.
  const Nanos first = pc->now();
  EXPECT_EQ(typed(), std::vector<std::string>{"2"});
  pc->WAITTICKS(4);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  takeEvents();
  const Nanos second = pc->now();
  EXPECT_GT(second, first);
  EXPECT_EQ(typed(), std::vector<std::string>{"Left"});
  pads.clear();
  // The recording is read only once the platform that wrote it is gone.
  platform.reset();

  const ParsedScript parsed = parseScript(contentsOf(file));
  ASSERT_TRUE(parsed.script.has_value());
  // One command for each press; letting the button go and the stick's way there add none.
  ASSERT_EQ(parsed.script->commands.size(), 2u);
  EXPECT_EQ(parsed.script->commands[0].at, first);
  EXPECT_EQ(parsed.script->commands[0].key.code, '2');
  EXPECT_EQ(parsed.script->commands[1].at, second);
  // An arrow key has no character, so it is told by its scan code, 75 for Left.
  EXPECT_EQ(parsed.script->commands[1].key.scan, 75);
  std::filesystem::remove(file);
}

TEST_F(GamepadWindow, AScreenshotNeverShowsTheKeyPicker) {
  const std::filesystem::path folder = tempFile("shots");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  WindowOptions options{kNineThirty, {}, {}};
  options.screenshotDirectory = folder;
  open(std::move(options));
  VirtualPad& pad = plugIn();
  pc->PLAYSCREEN();
  pc->SETCOLORS(1, 1);
  pc->GPRINT("HOLE: 1", 24, 16, 3, 0, -1);
  tap(pad, SDL_CONTROLLER_BUTTON_X);  // the picker is open over the status row
  ::testing::internal::CaptureStderr();
  // A made-up key press put into SDL's own queue, so that it takes the way of a real one through
  // sync.
  SDL_Event f12{};
  f12.type = SDL_KEYDOWN;
  f12.key.keysym.scancode = SDL_SCANCODE_F12;
  f12.key.keysym.sym = SDLK_F12;
  SDL_PushEvent(&f12);
  takeEvents();
  ::testing::internal::GetCapturedStderr();
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  const std::filesystem::path expected = tempFile("expected.png");
  // The expected picture is drawn from the Pc alone, which knows nothing of the picker. Both files
  // must then match in every byte.
  writePng(expected, renderScreen(*pc));
  EXPECT_EQ(contentsOf(shots[0]), contentsOf(expected));
  EXPECT_EQ(typed(), std::vector<std::string>{});
  std::filesystem::remove(expected);
  std::filesystem::remove_all(folder);
}

// The pixels of the game's window, as a window without a graphics card paints
// them itself; nothing where a renderer draws them.
std::optional<std::vector<Uint32>> windowPixels(int& width, int& height) {
  // SDL numbers its windows from 1 up, and the platform's window is found by trying the first
  // fifteen numbers.
  for (Uint32 id = 1; id < 16; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    // SDL does not allow a window's surface to be used together with a renderer on the same
    // window.
    if (window == nullptr || SDL_GetRenderer(window) != nullptr) continue;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) continue;
    width = surface->w;
    height = surface->h;
    std::vector<Uint32> pixels;
    // Copied row by row, because the pitch, counted in bytes, may be larger than the visible
    // width.
    for (int y = 0; y < height; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
  }
  return std::nullopt;
}

TEST_F(GamepadWindow, TheWindowDrawsThePickerOverTheBottomOfThePictureAndTakesItAway) {
  open();
  VirtualPad& pad = plugIn();
  pc->PLAYSCREEN();
  pc->SETCOLORS(1, 1);
  // Text in all 25 rows leaves something to compare above the picker and something for it to cover
  // below.
  for (int row = 1; row <= 25; ++row) pc->GPRINT("QUIBROLL", static_cast<std::int16_t>(row), 16, 3, 0, -1);
  const auto shown = [&] {
    // Twelve steps of 5 ms make 60 ms of window time.
    for (int i = 0; i < 12; ++i) {  // long enough for the window to show the picture
      clock.pass(5 * kMillisecond);
      platform->sync(*pc);
    }
    int width = 0;
    int height = 0;
    auto pixels = windowPixels(width, height);
    if (pixels) frame = layoutFrame(Scaling::Sharp, width, height, 320, 200, 4096);
    windowWidth = width;
    return pixels;
  };
  const auto before = shown();
  if (!before) GTEST_SKIP() << "the window is drawn by a renderer here";
  tap(pad, SDL_CONTROLLER_BUTTON_X);
  const auto open = shown();
  ASSERT_TRUE(open);
  // Turns a row of the 200-row picture into a row of the window: in a frame 720 high that starts
  // at 0, row 150 becomes 540.
  const auto rowOf = [&](int pictureRow) { return frame.y + frame.height * pictureRow / 200; };
  const auto rows = [&](const std::vector<Uint32>& pixels, int from, int to) {
    return std::vector<Uint32>(pixels.begin() + static_cast<long>(from) * windowWidth,
                               pixels.begin() + static_cast<long>(to) * windowWidth);
  };
  // One window row is spared above the picker, since sharp scaling may blend its edge into the row
  // before.
  const int top = rowOf(KeyPicker::kTop) - 1;
  EXPECT_EQ(rows(*open, 0, top), rows(*before, 0, top));
  EXPECT_NE(rows(*open, top, rowOf(200)), rows(*before, top, rowOf(200)));
  tap(pad, SDL_CONTROLLER_BUTTON_B);
  // The whole window must be as it was, the rows under the picker included, and closing with B
  // must not type N.
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(typed(), std::vector<std::string>{});
}

// Everything but the type and the kind of window event stays zero, the window's id included.
SDL_Event windowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  return event;
}

// The offscreen window is never given the focus by SDL: the pads play in it
// all the same, as in a window without a window manager.
TEST_F(GamepadWindow, PadsPlayOnlyWhileTheWindowHasTheFocus) {
  open();
  VirtualPad& pad = plugIn();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  takeEvents();
  EXPECT_EQ(typed(), std::vector<std::string>{"Right"});
  SDL_Event lost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  SDL_PushEvent(&lost);
  takeEvents();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  // This move down is made without the focus and must not turn up later: after the focus returns
  // only Right and Space are typed. That Right is typed again shows that the direction held before
  // was forgotten, as a stick that is merely held types nothing more.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  takeEvents();
  EXPECT_EQ(typed(), std::vector<std::string>{});
  SDL_Event gained = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_PushEvent(&gained);
  takeEvents();
  // The stick still held to the right and down types as soon as it moves.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 31000);
  takeEvents();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(typed(), (std::vector<std::string>{"Right", "Space"}));
}

TEST_F(GamepadWindow, WithoutGamepadsThePadsAreLeftAlone) {
  WindowOptions options{kNineThirty, {}, {}};
  options.gamepads = false;
  open(std::move(options));
  // The virtual pad below starts only the joystick subsystem, so a controller subsystem found
  // running here would be the platform's doing.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  VirtualPad& pad = plugIn();
  tap(pad, SDL_CONTROLLER_BUTTON_A);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  takeEvents();
  EXPECT_EQ(typed(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quib
