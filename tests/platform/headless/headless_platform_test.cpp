/*
 * Drives small game functions against a PC on the headless platform and checks when script
 * commands take effect, what ends a run and where tones fall on the time line. HeadlessRun parses
 * the script, gives it to the platform and builds the PC on top; play then calls the game and
 * turns a thrown RunEnded into a return value. Time is emulated: it moves through the game's
 * waits, and commands that have fallen due are carried out during host calls. Expected times are
 * therefore exact nanoseconds, tick boundaries or bounds one step wide.
 */
#include "platform/headless/headless_platform.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "support/test_machine.h"

namespace quib {
namespace {

constexpr Nanos kMinute = 60 * kSecond;

// A headless PC running a script; files the script writes go to a fresh
// directory, named in the script as $/NAME.
struct HeadlessRun {
  // Members are initialised in the order they are declared, not as listed here, so directory must
  // stay declared first: the script text and the PC settings both use it.
  explicit HeadlessRun(const std::string& text)
      : directory(testing::TestMachine::freshDirectory()),
        platform(scriptOf(text, directory)),
        pc(platform, PcSettings{12 * 3600 * kSecond, directory}) {}
  ~HeadlessRun() { std::filesystem::remove_all(directory); }

  static Script scriptOf(std::string text, const std::filesystem::path& directory) {
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
      text.replace(at, 1, directory.string());
    }
    ParsedScript parsed = parseScript(text);
    // The streamed part is evaluated only when the check fails, which is when there is an error to
    // dereference.
    EXPECT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->message;
    // An ASSERT cannot be used in a function that returns a value, so a bad script is recorded as
    // a failure and an empty one takes its place.
    return parsed.script.value_or(Script{});
  }

  // Runs a game; the end of the run, or nothing when the game returned.
  std::optional<RunEnded> play(const std::function<void(Pc&)>& game) {
    // Games that loop forever rely on this: RunEnded thrown from a host call is their way out.
    // Other exceptions pass through to the test framework.
    try {
      game(pc);
    } catch (const RunEnded& end) {
      return end;
    }
    return std::nullopt;
  }

  bool exists(const char* name) const { return std::filesystem::exists(directory / name); }

  std::filesystem::path directory;
  HeadlessPlatform platform;
  Pc pc;
};

// A game that waits one tick at a time until a key is in the buffer.
KeyPress tickUntilKey(Pc& pc) {
  // Without a key in the script this ends by RunEnded, not by returning.
  for (;;) {
    pc.WAITTICKS(1);
    if (const auto key = pc.keyBuffer().pop()) return *key;
  }
}

// The game makes a host call at each tick, so a command due between two ticks waits for the next
// one. One second lies between tick 18 and tick 19 and is delivered at 19; a command exactly on
// tick 5 comes at tick 5, and one nanosecond later means tick 6.
TEST(HeadlessTime, ACommandIsCarriedOutAtTheFirstHostCallAtOrAfterItsTime) {
  const struct {
    Nanos at;
    Nanos delivered;
  } cases[] = {
      {0, tickBoundary(1)},
      {kSecond, tickBoundary(19)},
      {tickBoundary(5), tickBoundary(5)},
      {tickBoundary(5) + 1, tickBoundary(6)},
      {tickBoundary(5) - 1, tickBoundary(5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // Adding a whole second before dropping the first digit keeps the leading zeros of the
    // fraction: 5 ns becomes 1000000005 and then 000000005.
    HeadlessRun run("at " + std::to_string(c.at / kSecond) + "." + std::to_string(kSecond + c.at % kSecond).substr(1) +
                    "\nkey x\n");
    KeyPress key{};
    EXPECT_FALSE(run.play([&](Pc& pc) { key = tickUntilKey(pc); }));
    EXPECT_EQ(key.code, 'x');
    EXPECT_EQ(key.scan, 45);
    EXPECT_EQ(key.stamp, c.delivered);
    EXPECT_EQ(run.pc.now(), c.delivered);
  }
}

TEST(HeadlessTime, AScreenDumpShowsTheScreenAsItIsAtThatHostCall) {
  // The game writes how many ticks it has waited, then waits one more.
  HeadlessRun run("at 1\ndump $/screen.txt\nat 1.1\nquit\n");
  const auto end = run.play([](Pc& pc) {
    for (int n = 0;; ++n) {
      pc.TPRINT(std::to_string(n + 10), 1, 1, 0, -1);
      pc.WAITTICKS(1);
    }
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  // The wait after "28" is the first to reach a second (tick 19 begins at 1.0436 s).
  std::ifstream in(run.directory / "screen.txt");
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header, "text 80 25");
  // The dump writes characters in hexadecimal, so 3238 is "28". That is n = 18, whose wait is the
  // nineteenth.
  EXPECT_EQ(row.substr(0, 4), "3238");
}

TEST(HeadlessTime, AKeyWaitJumpsToTheNextKeyAndStampsIt) {
  HeadlessRun run("at 3.25\nkey x\nwait 1s\nkey Up\n");
  KeyPress first{}, second{};
  Nanos afterFirst = 0;
  run.play([&](Pc& pc) {
    first = pc.WAITKEY();
    afterFirst = pc.now();
    second = pc.WAITKEY();
  });
  EXPECT_EQ(first.code, 'x');
  EXPECT_EQ(first.stamp, 3'250'000'000);
  EXPECT_EQ(afterFirst, 3'250'000'000);
  // Up has no character, so the code is 0 and the scan code identifies it. Its time is 3.25 s plus
  // the script's one second.
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.scan, 72);
  EXPECT_EQ(second.stamp, 4'250'000'000);
}

// The wait stops at the key's time, but a command after it in the script with that same time is
// still carried out before the game goes on.
TEST(HeadlessTime, AKeyWaitCarriesOutTheCommandsOnTheWayButNoneAfterTheKey) {
  HeadlessRun run("at 1\ndump $/before.txt\nat 2\nkey x\nat 2\ndump $/same.txt\nat 5\ndump $/after.txt\n");
  run.play([&](Pc& pc) {
    pc.WAITKEY();
    EXPECT_EQ(pc.now(), 2 * kSecond);
    EXPECT_TRUE(run.exists("before.txt"));
    EXPECT_TRUE(run.exists("same.txt"));
    EXPECT_FALSE(run.exists("after.txt"));
  });
}

TEST(HeadlessTime, KeysThatArriveWhileTheGameIsBusyWaitInTheBuffer) {
  HeadlessRun run("at 0.1\nkey a\nkey b\nat 0.2\nkey c\n");
  std::string typed;
  run.play([&](Pc& pc) {
    // The wait runs past both key times; the three reads then take the keys in the order they
    // arrived.
    pc.WAITSECONDS(1);
    for (int i = 0; i < 3; ++i) typed += pc.GETKEY();
  });
  EXPECT_EQ(typed, "abc");
}

TEST(HeadlessEnd, QuitEndsTheRunWithStatusZero) {
  HeadlessRun run("at 1\nquit\nat 2\nkey a\n");
  bool sawKey = false;
  const auto end = run.play([&](Pc& pc) {
    for (;;) {
      pc.WAITTICKS(1);
      sawKey = sawKey || !pc.POLLKEY().empty();
    }
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(end->message, "");
  // The game calls the host once a tick, so a quit due at 1 s takes effect at tick 19. The key at
  // 2 s is never reached.
  EXPECT_EQ(run.pc.now(), tickBoundary(19));
  EXPECT_FALSE(sawKey);
}

TEST(HeadlessEnd, OnceTheScriptIsUsedUpAKeyWaitEndsTheRunAfterAMinute) {
  HeadlessRun run("at 2\nkey x\n");
  Nanos waitStart = 0;
  const auto end = run.play([&](Pc& pc) {
    pc.WAITKEY();
    // Polling does not count as waiting for a key.
    for (int i = 0; i < 2000; ++i) {
      pc.WAITTICKS(1);
      pc.POLLKEY();
    }
    waitStart = pc.now();
    pc.WAITKEY();
    ADD_FAILURE() << "a key came from nowhere";
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(end->message, "");
  EXPECT_GT(waitStart, 2 * kSecond + kMinute);
  EXPECT_EQ(run.pc.now(), waitStart + kMinute);
}

TEST(HeadlessEnd, AKeyWaitThatUsesUpTheScriptLastsAMinuteFromItsLastCommand) {
  HeadlessRun run("at 1\ndump $/last.txt\n");
  const auto end = run.play([](Pc& pc) { pc.WAITKEY(); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(run.exists("last.txt"));
  // The minute counts from the dump at 1 s, not from the start of the wait at 0, so the end is at
  // 61 s.
  EXPECT_EQ(run.pc.now(), kSecond + kMinute);
}

TEST(HeadlessEnd, TheRunEndsTenMinutesAfterTheLastCommand) {
  HeadlessRun run("at 5\nkey x\n");
  const auto end = run.play([](Pc& pc) {
    for (;;) {
      pc.WAITTICKS(1);
      pc.POLLKEY();
    }
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_GE(run.pc.now(), 5 * kSecond + 10 * kMinute);
  // The game moves a tick at a time, so the end may overshoot the 605 s mark, but by less than one
  // tick.
  EXPECT_LT(run.pc.now(), 5 * kSecond + 10 * kMinute + tickBoundary(1));
}

TEST(HeadlessEnd, AnEmptyScriptEndsTenMinutesAfterTheStart) {
  HeadlessRun run("# nothing\n");
  const auto end = run.play([](Pc& pc) {
    for (;;) pc.WAITSECONDS(1);
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_GE(run.pc.now(), 10 * kMinute);
  EXPECT_LT(run.pc.now(), 10 * kMinute + kSecond);
}

// The second key wait starts at 570 s. Its own minute would run to 630 s, so the ten-minute limit
// at 600 s comes first.
TEST(HeadlessEnd, AKeyWaitNearTheTenMinuteMarkEndsAtTheMark) {
  HeadlessRun run("key a\n");
  const auto end = run.play([](Pc& pc) {
    pc.WAITKEY();
    for (int i = 0; i < 570; ++i) pc.WAITSECONDS(1);
    pc.WAITKEY();
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(run.pc.now(), 10 * kMinute);
}

TEST(HeadlessEnd, EmulatedTimeStandingStillEndsTheRunWithStatusThree) {
  // A speed count of 0 and nothing else: time never moves, so the key at one
  // second can never come.
  HeadlessRun run("at 1\nkey x\n");
  std::int64_t calls = 0;
  const auto end = run.play([&](Pc& pc) {
    for (;;) {
      ++calls;
      pc.FRAMEDELAY(0);
      if (!pc.POLLKEY().empty()) ADD_FAILURE() << "a key came while time stood still";
    }
  });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 3);
  EXPECT_NE(end->message.find("emulated time stood still"), std::string::npos) << end->message;
  // The first call at the new time and then a million more; two host calls a loop.
  EXPECT_EQ(calls, (HeadlessPlatform::kStillCalls + 1 + 1) / 2);
  EXPECT_EQ(run.pc.now(), 0);
}

// Each round stops one poll short of the limit and then moves time by a tick, which starts the
// count afresh. Three ticks are about 0.16 s, so the quit at 1 s is not reached and the game
// returns normally.
TEST(HeadlessEnd, TimeThatMovesNowAndThenKeepsTheRunGoing) {
  HeadlessRun run("at 1\nquit\n");
  const auto end = run.play([](Pc& pc) {
    for (int round = 0; round < 3; ++round) {
      for (std::int64_t i = 0; i < HeadlessPlatform::kStillCalls - 1; ++i) pc.POLLKEY();
      pc.WAITTICKS(1);
    }
  });
  EXPECT_FALSE(end);
}

TEST(HeadlessSound, TonesAreRecordedOnTheEmulatedTimeLine) {
  HeadlessRun run("");
  run.play([](Pc& pc) {
    pc.TONE(440, 2);
    pc.TONE(880, 0.5);
  });
  const auto& tones = run.platform.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hertz, 440);
  EXPECT_EQ(tones[0].start, 0);
  EXPECT_EQ(tones[0].length, ticksToNanos(2));
  EXPECT_EQ(tones[1].hertz, 880);
  // The second tone begins where the first ends, although the game asked for it at once.
  EXPECT_EQ(tones[1].start, ticksToNanos(2));
  EXPECT_EQ(tones[1].length, ticksToNanos(0.5));
}

TEST(HeadlessSound, ARunThatKeepsNoTonesStillTakesTheirTime) {
  HeadlessPlatform platform(Script{}, false);
  Pc pc(platform, PcSettings{});
  pc.TONE(440, 2);
  pc.TONE(880, 0.5);  // waits for the first tone to end
  EXPECT_TRUE(platform.tones().empty());
  // The clock stands at the start of the second tone: TONE waits for the one before it, not for
  // its own end.
  EXPECT_EQ(pc.now(), ticksToNanos(2));
}

}  // namespace
}  // namespace quib
