/*
 * Feeds keys to the initials entry and checks which of them count, what the cells show on the way,
 * and how the announcement before it sounds and keeps time. Entry queues the keys by the machine's
 * clock, then runs announceTopFive() and enterInitials() in that order, since the first flushes
 * the keyboard and the second reads what comes later. Its hook notes the cells and the time at
 * each wait for a key.
 */
#include "scores/initials_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "state/game.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace quib {
namespace {

constexpr std::uint8_t kBackspace = 8;

// A key without a character, such as the up arrow, has code 0 and is told apart by its scan code.
struct Key {
  std::uint8_t code;
  std::uint8_t scan;
};
Key letter(char c) { return {static_cast<std::uint8_t>(c), 0}; }
const Key kBack{kBackspace, 14};
const Key kUpArrow{0, 72};

// The announcement on row 13, then the entry; each key comes a second after
// the last, and the test looks at the three initials cells at every wait.
struct Entry {
  explicit Entry(std::int16_t soundFlag) {
    machine.pc.PLAYSCREEN();
    game.state.soundFlag = soundFlag;
    game.state.snowFlag = -1;
    // The hook holds `this`, so an Entry must stay where it was built: a copy would still write to
    // the first object.
    machine.platform.onKeyWait = [this](Pc& pc) {
      cellsAtEachWait.push_back(testing::playText(pc, 13, 34, 3, 3, 0));
      waitsAt.push_back(pc.now());
    };
  }
  void run(const std::vector<Key>& keys) {
    Nanos at = 10 * kSecond;
    for (const Key k : keys) machine.platform.press(k.code, k.scan, at += kSecond);
    announceTopFive(game);
    enterInitials(game);
  }
  std::vector<int> toneHertz() const {
    std::vector<int> hertz;
    for (const Tone& t : machine.platform.tones) hertz.push_back(t.hertz);
    return hertz;
  }

  testing::TestMachine machine;
  Game game{machine.pc};
  std::vector<std::string> cellsAtEachWait;
  std::vector<Nanos> waitsAt;
};

TEST(InitialsEntry, ThreeLettersAreTakenAndBackspaceStartsAgain) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* initials;
    int backspaceTones;
  };
  // '@' and '[' are the codes just outside A to Z (64 and 91), and '{' follows 'z'. The up arrow
  // acts as backspace does: A is dropped with a tone, and QRS is taken.
  const std::vector<Case> cases = {
      {"a, b, backspace, x, y, z", {letter('a'), letter('b'), kBack, letter('x'), letter('y'), letter('z')}, "XYZ", 1},
      {"a digit and a blank are ignored", {letter('1'), letter(' '), letter('a'), letter('B'), letter('c')}, "ABC", 0},
      {"a key without a character starts again",
       {letter('A'), kUpArrow, letter('q'), letter('r'), letter('s')},
       "QRS",
       1},
      {"punctuation and codes above Z are ignored",
       {letter('@'), letter('['), letter('{'), letter('m'), letter('n'), letter('o')},
       "MNO",
       0},
      {"backspace with nothing typed", {kBack, kBack, letter('j'), letter('k'), letter('l')}, "JKL", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry entry(1);  // sounds off: backspace clicks all the same
    entry.run(c.keys);
    EXPECT_EQ(entry.game.state.initials, c.initials);
    EXPECT_EQ(entry.game.state.initialsCount, 3);
    EXPECT_EQ(entry.toneHertz(), std::vector<int>(static_cast<std::size_t>(c.backspaceTones), 100));
    for (const Tone& t : entry.machine.platform.tones) EXPECT_EQ(t.length, ticksToNanos(0.5));
    EXPECT_EQ(testing::playText(entry.machine.pc, 13, 34, 3, 3, 0), c.initials);
    EXPECT_TRUE(entry.machine.platform.queued.empty());
  }
}

TEST(InitialsEntry, TheCellsShowTheLettersSoFar) {
  Entry entry(0);
  entry.run({letter('a'), letter('b'), kBack, letter('x'), letter('y'), letter('z')});
  // The look comes before each key is read, so the finished XYZ is not in the list. The fourth
  // entry shows that one backspace clears both letters.
  EXPECT_EQ(entry.cellsAtEachWait, (std::vector<std::string>{"___", "A__", "AB_", "___", "X__", "XY_"}));
}

TEST(InitialsEntry, TheEntryEndsAtTheThirdLetter) {
  Entry entry(0);
  entry.run({letter('a'), letter('b'), letter('c'), letter('d')});
  EXPECT_EQ(entry.game.state.initials, "ABC");
  // The fourth letter is left in the queue for whatever reads the keyboard next.
  ASSERT_EQ(entry.machine.platform.queued.size(), 1u);
  EXPECT_EQ(entry.machine.platform.queued.front().key.code, 'd');
}

TEST(InitialsEntry, TheAnnouncementFlashesWithRisingTonesAndFlushesTheKeyboard) {
  Entry entry(0);
  // Q is in the buffer beforehand and W comes during the flashes, which last about 1.1 s. Either
  // one, if not flushed, would become the first initial.
  entry.machine.pc.keyBuffer().push(KeyPress{'Q', 16, 0});
  entry.machine.platform.press('W', kSecond / 2);  // typed while it flashes
  entry.run({letter('a'), letter('b'), letter('c')});
  EXPECT_EQ(entry.game.state.initials, "ABC");
  EXPECT_EQ(entry.toneHertz(), (std::vector<int>{200, 400, 600, 800, 1000}));
  for (const Tone& t : entry.machine.platform.tones) EXPECT_EQ(t.length, ticksToNanos(1));
  EXPECT_EQ(testing::playText(entry.machine.pc, 13, 5, 29, 3, 2), "YOU'RE IN TOP 5 !  INITIALS  ");
}

TEST(InitialsEntry, TheAnnouncementTakesFiveFlashesOfFourTicksAndIsSilentWithTheSoundsOff) {
  for (const std::int16_t soundFlag : {0, 1}) {
    Entry entry(soundFlag);
    entry.run({letter('a'), letter('b'), letter('c')});
    EXPECT_EQ(entry.machine.platform.tones.empty(), soundFlag == 1);
    ASSERT_FALSE(entry.waitsAt.empty());
    // Five flashes of four ticks make 20, the same with and without tones, so the sound adds no
    // time.
    EXPECT_EQ(entry.waitsAt.front(), tickBoundary(20));
  }
}

}  // namespace
}  // namespace quib
