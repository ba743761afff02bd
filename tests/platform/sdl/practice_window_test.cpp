// A practice in the window under SDL's offscreen driver: its keys never reach
// the PC; rewound, paused, stepped back and played on, the line that stands
// plays again straight to the same frame and the same digest.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/scratch_folder.h"
#include "app/script.h"
#include "app/script_player.h"
#include "host/errors.h"
#include "manual_window_clock.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_practice.h"
#include "practice/practice_digest.h"
#include "practice/practice_keys.h"
#include "practice/practice_session.h"

namespace quib {
namespace {

constexpr Nanos ms = kMillisecond;

SDL_Event key(Uint32 type, SDL_Scancode place, SDL_Keycode sym) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = sym;
  return event;
}

// The keys of a practice recording played into the hole from its start.
class ReplayPlatform final : public Platform {
 public:
  ReplayPlatform(Script script, Nanos holeBegins) : player_(shifted(std::move(script), holeBegins), {}) {}
  void sync(Pc& pc) override { player_.runDue(pc); }
  void waitForKey(Pc&) override { throw std::logic_error("the practice line opened a dialog"); }
  void tone(const Tone&) override {}

 private:
  static Script shifted(Script script, Nanos by) {
    for (ScriptCommand& command : script.commands) command.at += by;
    return script;
  }
  ScriptPlayer player_;
};

TEST(PracticeWindow, RewoundPausedAndSteppedBackItsLinePlaysAgainStraight) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const ScratchFolder folder("quibroll-practice-window");
  const PracticeStart start = findPracticeStart({6, 'F'}, folder.path());
  ManualWindowClock clock;
  PracticeKeys keys;
  WindowOptions options{12 * 3600 * kSecond, {}, {}};
  options.practice = &keys;
  SdlPlatform window(std::move(options), clock);
  PracticeSession session(window, start);

  const Nanos t = clock.now();
  clock.at(t + 500 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s));
  clock.at(t + 1200 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d));
  clock.at(t + 1700 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1));  // kept in slot 1
  clock.at(t + 2000 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
  clock.at(t + 2400 * ms, key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
  clock.at(t + 2600 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e));
  clock.at(t + 3000 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10));
  clock.at(t + 3100 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
  clock.at(t + 3200 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
  clock.at(t + 3300 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB));
  clock.at(t + 3400 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e));  // held back while paused
  clock.at(t + 3500 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10));
  clock.at(t + 4000 * ms, key(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  clock.at(t + 5000 * ms, quit);
  EXPECT_THROW(practise(window, session, keys), RunEnded);
  // The window closed within a frame: the session goes back to its start.
  session.stepBack(0);

  // The steering keys that stand after the rewind, the E after it and the
  // last S: the E pressed while paused and every practice key stayed out of
  // the PC.
  const std::vector<KeyPress> line = session.keysPlayed();
  std::string pressed;
  for (const KeyPress& k : line) pressed += static_cast<char>(k.code);
  EXPECT_EQ(pressed, "sdes");
  std::string script;
  for (const KeyPress& k : line) script += keyLines(k);
  const Nanos holeBegins = start.snapshot.pc.now;
  // Going back took play behind the wall clock: less emulated time passed than wall time.
  EXPECT_LT(session.pc().now() - holeBegins, clock.now() - t);

  ReplayPlatform replay(*parseScript(script).script, holeBegins);
  PracticeSession straight(replay, start);
  while (straight.frame() < session.frame() && straight.playFrame() == PracticeOutcome::Playing) {
  }
  EXPECT_EQ(straight.frame(), session.frame());
  EXPECT_EQ(practiceDigest(straight.pc()), practiceDigest(session.pc()));

  // Slot 1 holds the moment before the rewind.
  ASSERT_TRUE(session.load(0));
  EXPECT_GT(session.frame(), 0);
}

// The window's practice menu: Home the next maze, End the next start key,
// each a practice of its own.
TEST(PracticeWindow, HomeAndEndAskForTheNextHole) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const ScratchFolder folder("quibroll-practice-window");
  const PracticeStart start = findPracticeStart({12, 'F'}, folder.path());
  ManualWindowClock clock;
  PracticeKeys keys;
  WindowOptions options{12 * 3600 * kSecond, {}, {}};
  options.practice = &keys;
  SdlPlatform window(std::move(options), clock);
  const struct {
    SDL_Scancode place;
    SDL_Keycode sym;
    int maze;
    char key;
  } cases[] = {{SDL_SCANCODE_HOME, SDLK_HOME, 1, 'F'}, {SDL_SCANCODE_END, SDLK_END, 12, 'E'}};
  for (const auto& c : cases) {
    PracticeSession session(window, start);
    clock.at(clock.now() + 300 * ms, key(SDL_KEYDOWN, c.place, c.sym));
    const std::optional<PracticeHole> next = practise(window, session, keys);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->maze, c.maze);
    EXPECT_EQ(next->startKey, c.key);
    EXPECT_TRUE(session.keysPlayed().empty()) << "the menu's keys never reach the PC";
  }
}

// At the hole's end (maze 12 from F, unsteered, drops in after 937 frames, 13 s)
// Backspace goes back into the hole and any key of the game starts it again.
TEST(PracticeWindow, AtTheHolesEndBackspaceGoesBackAndAnyOtherKeyStartsAgain) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const ScratchFolder folder("quibroll-practice-window");
  const PracticeStart start = findPracticeStart({12, 'F'}, folder.path());
  const struct {
    SDL_Scancode place;
    SDL_Keycode sym;
    bool backInTheHole;
  } cases[] = {{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true}, {SDL_SCANCODE_SPACE, SDLK_SPACE, false}};
  for (const auto& c : cases) {
    ManualWindowClock clock;
    PracticeKeys keys;
    WindowOptions options{12 * 3600 * kSecond, {}, {}};
    options.practice = &keys;
    SdlPlatform window(std::move(options), clock);
    PracticeSession session(window, start);
    const Nanos t = clock.now();
    clock.at(t + 20 * kSecond, key(SDL_KEYDOWN, c.place, c.sym));
    clock.at(t + 20 * kSecond + 100 * ms, key(SDL_KEYUP, c.place, c.sym));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    clock.at(t + 20 * kSecond + 300 * ms, quit);
    EXPECT_THROW(practise(window, session, keys), RunEnded);
    if (c.backInTheHole) {
      EXPECT_GT(session.frame(), 850) << "gone back a little from the end";
      EXPECT_LT(session.frame(), 937);
    } else {
      EXPECT_LT(session.frame(), 100) << "started again";
    }
    EXPECT_EQ(session.outcome(), PracticeOutcome::Playing);
  }
}

}  // namespace
}  // namespace quib
