#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/gamepad_keys.h"
#include "flow/quibroll.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::readBytes;
using testing::TestMachine;

constexpr Nanos kMinute = 60 * kSecond;

// One thing a player does with a gamepad.
struct PadEvent {
  enum class Kind { Attach, Detach, Press, Move };
  Kind kind;
  int pad;
  PadButton button = PadButton::A;
  PadAxis axis = PadAxis::LeftX;
  float value = 0;
};

PadEvent attach(int pad) { return {PadEvent::Kind::Attach, pad}; }
PadEvent detach(int pad) { return {PadEvent::Kind::Detach, pad}; }
PadEvent press(int pad, PadButton button) { return {PadEvent::Kind::Press, pad, button}; }
PadEvent move(int pad, PadAxis axis, float value) { return {PadEvent::Kind::Move, pad, PadButton::A, axis, value}; }

// A machine without a keyboard: the gamepads' events come at their emulated
// times, and the keys they make go into the keyboard buffer stamped with the
// time, as a window delivers them. A key wait with no event left ends the
// run, as a headless script that has run out would.
class PadPlatform : public Platform {
 public:
  struct Timed {
    Nanos at;
    PadEvent event;
  };

  void sync(Pc& pc) override { handDue(pc); }
  void waitForKey(Pc& pc) override {
    while (pc.keyBuffer().empty()) {
      if (events.empty()) throw testing::TestPlatform::RunOut{};
      if (events.front().at > pc.now()) pc.advanceTo(events.front().at);
      handDue(pc);
    }
  }
  void tone(const Tone&) override {}

  std::deque<Timed> events;
  std::vector<KeyPress> delivered;

 private:
  void handDue(Pc& pc) {
    while (!events.empty() && events.front().at <= pc.now()) {
      const PadEvent e = events.front().event;
      events.pop_front();
      std::optional<KeyPress> key;
      switch (e.kind) {
        case PadEvent::Kind::Attach: keys_.attach(e.pad); break;
        case PadEvent::Kind::Detach: keys_.detach(e.pad); break;
        case PadEvent::Kind::Press: key = keys_.press(e.pad, e.button); break;
        case PadEvent::Kind::Move: key = keys_.move(e.pad, e.axis, e.value); break;
      }
      if (!key) continue;
      key->stamp = pc.now();
      pc.keyBuffer().push(*key);
      delivered.push_back(*key);
    }
  }

  GamepadKeys keys_;
};

// One step of a whole course, as a keyboard player and as a gamepad player
// take it at the same moment: a key, or the pad events that should make it.
struct Step {
  Nanos after;  // since the step before
  KeyPress key;
  std::vector<PadEvent> pad;
};

KeyPress letter(char c, std::uint8_t scan) { return KeyPress{static_cast<std::uint8_t>(c), scan, 0}; }

// From 08:00:02 with the course chosen 24 seconds late, a six-hole course; the
// first hole steered a little (which takes the total under the 48 minutes of
// six holes run out), the initials QRB given, no second game. The keys come twenty minutes apart at the prompts,
// so that the game is long waiting for each; the steering comes in the first
// seconds of the first hole.
std::vector<Step> wholeCourse() {
  using B = PadButton;
  const Nanos prompt = 20 * kMinute;
  std::vector<Step> steps{
      {prompt, letter('G', 34), {attach(7), press(7, B::RightTrigger)}},     // leaves the instructions
      {prompt + 24 * kSecond, letter('1', 2), {press(7, B::LeftShoulder)}},  // six random mazes
      {prompt, letter(' ', 57), {press(7, B::A)}},                           // Press Any Key to Begin
      {3 * kSecond, letter('F', 33), {move(7, PadAxis::LeftX, 0.9f)}},       // the stick, right
      {kSecond, letter('E', 18), {move(7, PadAxis::LeftY, -1.0f), move(7, PadAxis::LeftX, 0.1f)}},
      {kSecond, letter('S', 31), {press(7, B::DpadLeft)}},
      {2 * kSecond, letter('D', 32), {move(7, PadAxis::LeftX, 0), move(7, PadAxis::LeftY, 0.8f)}},
      {kSecond, KeyPress{0, 77, 0}, {press(7, B::DpadRight)}},  // the arrow key, and the D-pad
  };
  for (int hole = 2; hole <= 6; ++hole) {
    steps.push_back({prompt, letter(' ', 57), {press(7, B::A)}});  // "  < PRESS ANY KEY >   "
    steps.push_back({prompt, letter(' ', 57), {press(7, B::A)}});  // "Press Any Key to Begin"
  }
  // The initials from a second pad, through the key picker: it opens on A,
  // and keeps its place between keys.
  steps.push_back({prompt,
                   letter('q', 16),
                   {attach(8), press(8, B::X), press(8, B::DpadDown), press(8, B::DpadRight), press(8, B::DpadRight),
                    press(8, B::DpadRight), press(8, B::A)}});
  steps.push_back({prompt, letter('R', 19), {press(8, B::X), press(8, B::DpadRight), press(8, B::A)}});
  steps.push_back({prompt,
                   letter('b', 48),
                   {press(8, B::X), move(8, PadAxis::LeftY, -0.7f), move(8, PadAxis::LeftY, 0), press(8, B::DpadLeft),
                    press(8, B::DpadLeft), press(8, B::DpadLeft), press(8, B::A)}});
  steps.push_back({prompt, letter('N', 49), {detach(7), press(8, B::B)}});  // no other game
  steps.push_back({prompt, letter(' ', 57), {press(8, B::A)}});             // leaves the farewell
  return steps;
}

TEST(GamepadCourse, AWholeCourseByPadAloneLeavesTheBestScoresOfTheKeyboard) {
  const Nanos start = 8 * 3600 * kSecond + 2 * kSecond;
  const std::vector<Step> steps = wholeCourse();

  TestMachine keyboard(start);
  Nanos at = 0;
  for (const Step& step : steps) {
    at += step.after;
    keyboard.platform.press(step.key.code, step.key.scan, at);
  }
  try {
    runQuibRoll(keyboard.pc);
  } catch (const testing::TestPlatform::RunOut&) {
    FAIL() << "the keyboard's game waited for a key more than the course gives";
  }
  EXPECT_TRUE(keyboard.platform.queued.empty());
  const std::string byKeyboard = readBytes(keyboard.directory / "QUIBROLL.DAT");
  ASSERT_EQ(byKeyboard.substr(0, 4), "QRB,");

  const std::filesystem::path folder = TestMachine::freshDirectory();
  PadPlatform pads;
  at = 0;
  for (const Step& step : steps) {
    at += step.after;
    for (const PadEvent& event : step.pad) pads.events.push_back({at, event});
  }
  {
    Pc pc(pads, PcSettings{start, folder});
    try {
      runQuibRoll(pc);
    } catch (const testing::TestPlatform::RunOut&) {
      FAIL() << "the pads' game waited for a key more than the course gives";
    }
    EXPECT_TRUE(pads.events.empty());
    EXPECT_EQ(pc.now(), keyboard.pc.now());
  }
  EXPECT_EQ(readBytes(folder / "QUIBROLL.DAT"), byKeyboard);
  // Letters in either case make the same initials; the keys themselves are
  // the pads' own capitals.
  ASSERT_EQ(pads.delivered.size(), steps.size());
  EXPECT_EQ(pads.delivered[steps.size() - 5].code, 'Q');
  EXPECT_EQ(pads.delivered[steps.size() - 3].code, 'B');
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace quib
