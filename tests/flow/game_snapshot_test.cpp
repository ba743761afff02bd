#include "state/game_snapshot.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/quibroll.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "play/play_loop.h"
#include "state/game.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using testing::TestMachine;
using testing::TestPlatform;

// 12:00:13 puts maze 5 first, whose barrier jumps to a random column every
// 224 frames.
constexpr Nanos kStartOfDay = 12 * 3600 * kSecond + 13 * kSecond;
constexpr Nanos kPauseAt = 30 * kSecond;
constexpr Nanos kEndAt = 45 * kSecond;
constexpr std::size_t kEarlyCall = 100;  // a host call on the title screen

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
  return h;
}

// What the machine shows and holds at one host call: the time, both screens,
// the clock, the random state, the waiting keys and the speaker.
std::uint64_t fingerprint(const Pc& pc) {
  const PcState& s = pc.snapshot();
  std::uint64_t h = 0xCBF29CE484222325ull;
  h = fnv(h, s.play.memory().data(), s.play.memory().size());
  for (int i = 0; i < TextScreen::kCells; ++i) {
    const TextScreen::Cell cell = s.text.at(i);
    h = fnv(h, &cell, sizeof cell);
  }
  const std::string clock = pc.READCLOCK();
  h = fnv(h, clock.data(), clock.size());
  const std::uint32_t random = s.random.state();
  h = fnv(h, &random, sizeof random);
  const Nanos times[] = {s.now, s.toneEnd, s.clockOffset};
  h = fnv(h, times, sizeof times);
  const int keys = s.keys.size();
  return fnv(h, &keys, sizeof keys);
}

// The keys of the test platform, and a look at every host call.
class TracePlatform final : public TestPlatform {
 public:
  std::function<void(Pc&)> onCall;
  void sync(Pc& pc) override {
    TestPlatform::sync(pc);
    onCall(pc);
  }
};

// A run of the whole game, every host call traced. At the first call after
// the title's at which `moment` holds, the game is snapshot, set back to what
// it was on the title, changed some more, and restored from the snapshot: the
// run must go on as if nothing had happened.
struct TracedRun {
  using Moment = std::function<bool(const Game&, const Pc&)>;

  explicit TracedRun(const Moment& moment = {})
      : folder(TestMachine::freshDirectory()), pc(platform, PcSettings{kStartOfDay, folder}), game(pc) {
    platform.press('G', 34, 20 * kSecond);  // leaves the instructions
    platform.press('1', 0, 21 * kSecond);   // six random mazes
    platform.press(' ', 0, 22 * kSecond);   // Press Any Key to Begin
    platform.press('F', 0, 24 * kSecond);
    platform.press('E', 0, 26 * kSecond);
    platform.press('P', 0, kPauseAt);  // the pause, left five seconds later
    platform.press(' ', 0, kPauseAt + 5 * kSecond);
    platform.press('S', 0, 37 * kSecond);
    platform.press('D', 0, 40 * kSecond);
    platform.onCall = [this, moment](Pc& machine) {
      if (calls.size() == kEarlyCall) takeSnapshot(game, early);
      if (moment && !momentCame && calls.size() > kEarlyCall && moment(game, machine)) {
        momentCame = true;
        GameSnapshot here;
        takeSnapshot(game, here);
        // Everything the machine holds is changed before the restore.
        restoreSnapshot(game, early);
        for (int i = 0; i < 3; ++i) machine.RANDOM();
        machine.SETCLOCK("01:02:03");
        machine.keyBuffer().push(KeyPress{'Q', 16, machine.now()});
        machine.playMemory().setPixel(100, 100, 3);
        machine.textMemory().put(0, TextScreen::Cell{'X', 0x1F});
        restoreSnapshot(game, here);
      }
      calls.push_back(fingerprint(machine));
      if (machine.now() >= kEndAt) throw Stop{};
    };
    Flow state = Flow::ProgramStart;
    try {
      while (state != Flow::End) state = runFlowState(game, state);
    } catch (const Stop&) {
    }
  }
  ~TracedRun() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  struct Stop {};

  TracePlatform platform;
  std::filesystem::path folder;
  Pc pc;
  Game game;
  GameSnapshot early;
  std::vector<std::uint64_t> calls;
  bool momentCame = false;
};

bool sameTones(const std::vector<Tone>& a, const std::vector<Tone>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].hertz != b[i].hertz || a[i].start != b[i].start || a[i].length != b[i].length) return false;
  }
  return true;
}

TEST(GameSnapshot, ARestoredRunGoesOnExactlyAsTheRunThatWasNeverInterrupted) {
  const TracedRun plain;
  ASSERT_GT(plain.calls.size(), 1000u);
  ASSERT_EQ(plain.game.state.mazeNumber, 5) << "the start clock no longer puts maze 5 first";

  struct Case {
    const char* name;
    TracedRun::Moment moment;
  };
  const auto playing = [](const Game& g) { return g.pc.mode() == ScreenMode::Play && g.state.holeNumber == 1; };
  const Case cases[] = {
      {"the title, typing its credit line", [](const Game&, const Pc& pc) { return pc.now() >= 4 * kSecond; }},
      {"the instructions, waiting for G", [](const Game&, const Pc& pc) { return pc.now() >= 19 * kSecond; }},
      {"the course choice", [](const Game&, const Pc& pc) { return pc.now() >= 20 * kSecond + kSecond / 2; }},
      {"the first frame of play",
       [&](const Game& g, const Pc& pc) { return playing(g) && pc.now() >= 22 * kSecond + kSecond / 10; }},
      {"a bounce tone still sounding",
       [&](const Game& g, const Pc& pc) { return playing(g) && pc.snapshot().toneEnd > pc.now() + kMillisecond; }},
      {"the frame before the barrier jumps",
       [&](const Game& g, const Pc&) {
         return playing(g) && g.state.maze5Counter == 13 && g.state.frameCounter == 13;
       }},
      {"the pause dialog", [](const Game&, const Pc& pc) { return pc.now() >= kPauseAt + kSecond; }},
      {"play after the pause", [](const Game&, const Pc& pc) { return pc.now() >= kPauseAt + 6 * kSecond; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TracedRun branched(c.moment);
    ASSERT_TRUE(branched.momentCame);
    ASSERT_EQ(branched.calls.size(), plain.calls.size());
    std::size_t firstDifference = 0;
    while (firstDifference < plain.calls.size() && plain.calls[firstDifference] == branched.calls[firstDifference]) {
      ++firstDifference;
    }
    EXPECT_EQ(firstDifference, plain.calls.size()) << "the runs part at host call " << firstDifference;
    EXPECT_TRUE(sameTones(plain.platform.tones, branched.platform.tones));
    EXPECT_EQ(branched.game.state.ball, plain.game.state.ball);
    EXPECT_EQ(branched.game.state.lastClockReading, plain.game.state.lastClockReading);
  }
}

// A snapshot put into another program, on a machine of its own, at a frame
// boundary: both go on frame by frame the same, keys and all, and a restore
// in the first one repeats its frames.
TEST(GameSnapshot, FramesPlayedFromASnapshotOnAnotherMachineMatchTheOriginal) {
  TestMachine first(kStartOfDay);
  Game game(first.pc);
  first.platform.press('G', 34, 20 * kSecond);
  first.platform.press('1', 0, 21 * kSecond);
  first.platform.press(' ', 0, 22 * kSecond);
  Flow state = Flow::ProgramStart;
  while (state != Flow::Play) state = runFlowState(game, state);
  ASSERT_EQ(playFrame(game, FrameStart::FrameCounter), Flow::Play);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(playFrame(game), Flow::Play);

  GameSnapshot snapshot;
  takeSnapshot(game, snapshot);
  TestMachine second(kStartOfDay);
  Game copy(second.pc);
  restoreSnapshot(copy, snapshot);

  const auto play = [](Game& g, std::vector<std::uint64_t>& trace) {
    const char steering[] = "FSEDFE";
    for (int i = 0; i < 600; ++i) {
      if (i % 100 == 50) {
        KeyPress key{static_cast<std::uint8_t>(steering[i / 100]), 0, g.pc.now()};
        g.pc.keyBuffer().push(key);
      }
      if (playFrame(g) != Flow::Play) break;
      trace.push_back(fingerprint(g.pc));
    }
  };
  std::vector<std::uint64_t> original, onCopy, again;
  play(game, original);
  play(copy, onCopy);
  restoreSnapshot(game, snapshot);
  play(game, again);
  EXPECT_EQ(onCopy, original);
  EXPECT_EQ(again, original);
  EXPECT_GT(original.size(), 100u);
}

}  // namespace
}  // namespace quib
