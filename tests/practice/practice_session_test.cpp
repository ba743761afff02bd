// A practice hole: the game's own first hole of the maze with the start key,
// played again from its start, from any frame back and from its slots,
// exactly as the same keys play it straight.
#include "practice/practice_session.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scratch_folder.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "practice/practice_digest.h"
#include "practice/practice_start.h"

namespace quib {
namespace {

// The front end of these tests: each key goes into the PC at the first host
// call of its frame of play (counted as the PC counts them, so that after a
// jump back the keys still to come are those after the frame jumped to),
// and a dialog's wait for a key is answered two seconds later.
class FrontPlatform final : public Platform {
 public:
  struct Key {
    std::int64_t frame;
    char key;
  };
  explicit FrontPlatform(std::vector<Key> keys) : keys_(std::move(keys)) {}

  void sync(Pc& pc) override {
    while (next_ < keys_.size() && keys_[next_].frame <= pc.framesRun()) push(pc, keys_[next_++].key);
  }
  void waitForKey(Pc& pc) override {
    pc.advanceTo(pc.now() + 2 * kSecond);
    push(pc, ' ');
  }
  void tone(const Tone&) override { ++tones; }
  // The session has gone back: the keys of the frames to come are due again.
  void jumped(const Pc& pc) {
    next_ = 0;
    while (next_ < keys_.size() && keys_[next_].frame <= pc.framesRun()) ++next_;
  }

  int tones = 0;

 private:
  static void push(Pc& pc, char key) {
    KeyPress press = *keyFromName(key == ' ' ? std::string("Space") : std::string(1, key));
    press.stamp = pc.now();
    pc.keyBuffer().push(press);
  }

  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

// Turns now and then, and a pause dialog on the way, whose wait the tape
// must give back too.
std::vector<FrontPlatform::Key> steering(std::int64_t frames) {
  std::vector<FrontPlatform::Key> keys;
  static constexpr char kTurns[] = "ESDFSEFD";
  for (std::int64_t f = 7, i = 0; f < frames; f += 37 + (i * 13) % 50, ++i) keys.push_back({f, kTurns[i % 8]});
  keys.push_back({frames / 2, 'P'});
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return keys;
}

// Plays until the attempt has run `frames` frames or has ended.
void playTo(PracticeSession& session, std::int64_t frames) {
  while (session.frame() < frames && session.playFrame() == PracticeOutcome::Playing) {
  }
}

// A practice start on a scratch folder of its own, for maze 6 with F (the
// one most cases use, found once).
struct Practice {
  explicit Practice(PracticeHole hole = {6, 'F'}) : start(findPracticeStart(hole, folder.path())) {}
  ScratchFolder folder{"quibroll-practice-test"};
  PracticeStart start;
};

const Practice& mazeSix() {
  static const Practice practice;
  return practice;
}

struct StartCase {
  int maze;
  char key;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << "maze " << c.maze << ", start key " << c.key; }

class PracticeStarts : public ::testing::TestWithParam<StartCase> {};

// The hole is the game's own first hole of a course: that maze, hole 1, no
// total, the start key drawn by the game itself and taken by the first frame.
TEST_P(PracticeStarts, AreTheGamesFirstHoleOfTheMazeWithTheKey) {
  const StartCase c = GetParam();
  const Practice practice({c.maze, c.key});
  const GameState& state = practice.start.snapshot.state;
  EXPECT_EQ(state.mazeNumber, c.maze);
  EXPECT_EQ(state.mazeOrder[1], c.maze);
  EXPECT_EQ(state.holeNumber, 1);
  EXPECT_EQ(state.startKey, std::string(1, c.key));
  EXPECT_EQ(state.key, std::string(1, c.key)) << "the first frame takes the start key";
  EXPECT_TRUE(state.courseTotal.empty());
  ASSERT_TRUE(practice.start.hole.startKey);
  EXPECT_EQ(*practice.start.hole.startKey, c.key);
}

INSTANTIATE_TEST_SUITE_P(MazesSixAndTwelve, PracticeStarts,
                         ::testing::Values(StartCase{6, 'E'}, StartCase{6, 'D'}, StartCase{6, 'S'}, StartCase{6, 'F'},
                                           StartCase{12, 'E'}, StartCase{12, 'D'}, StartCase{12, 'S'},
                                           StartCase{12, 'F'}),
                         [](const auto& info) {
                           return "maze" + std::to_string(info.param.maze) + "key" + std::string(1, info.param.key);
                         });

TEST(PracticeStart, WithoutAKeyTakesTheOneTheGameDraws) {
  const Practice practice({12, std::nullopt});
  EXPECT_EQ(practice.start.snapshot.state.mazeNumber, 12);
  ASSERT_TRUE(practice.start.hole.startKey);
  EXPECT_EQ(practice.start.snapshot.state.startKey, std::string(1, *practice.start.hole.startKey));
}

// The frames of play that the CI run plays; the benchmark plays the hole's
// whole eight minutes (bench/practice_bench.cpp).
constexpr std::int64_t kFramesPlayed = 6000;

struct Straight {
  std::string digest;
  std::int64_t frames = 0;
  PracticeOutcome outcome = PracticeOutcome::Playing;
};

Straight playedStraight(const std::vector<FrontPlatform::Key>& keys, std::int64_t frames) {
  FrontPlatform front(keys);
  PracticeSession session(front, mazeSix().start);
  playTo(session, frames);
  return Straight{practiceDigest(session.pc()), session.frame(), session.outcome()};
}

TEST(PracticeSession, RestartIsTheHolesStartAndPlaysAsTheFirstTime) {
  const std::vector<FrontPlatform::Key> keys = steering(kFramesPlayed);
  const Straight straight = playedStraight(keys, kFramesPlayed);

  FrontPlatform front(keys);
  PracticeSession session(front, mazeSix().start);
  const std::string atStart = practiceDigest(session.pc());
  playTo(session, kFramesPlayed / 3);
  EXPECT_NE(practiceDigest(session.pc()), atStart);
  session.restart();
  front.jumped(session.pc());
  EXPECT_EQ(session.frame(), 0);
  EXPECT_EQ(practiceDigest(session.pc()), atStart);
  playTo(session, kFramesPlayed);
  EXPECT_EQ(session.frame(), straight.frames);
  EXPECT_EQ(practiceDigest(session.pc()), straight.digest);
}

struct RewindCase {
  const char* name;
  std::int64_t keyframeFrames;  // the spacing of keyframes
  std::int64_t back;            // the frames gone back from the attempt's end (at most to its start)
  std::int64_t steps;           // in so many steps
};

void PrintTo(const RewindCase& c, std::ostream* out) { *out << c.name; }

class PracticeRewind : public ::testing::TestWithParam<RewindCase> {};

// Played to the end, gone back and played on with the same keys, an attempt
// ends where the keys played straight end: the same frame, the same digest.
TEST_P(PracticeRewind, AndPlayOnGivesWhatTheKeysGiveStraight) {
  const RewindCase c = GetParam();
  const std::vector<FrontPlatform::Key> keys = steering(kFramesPlayed);
  const Straight straight = playedStraight(keys, kFramesPlayed);

  FrontPlatform front(keys);
  PracticeSession session(front, mazeSix().start, PracticeSession::Spacing{c.keyframeFrames, 3600 * kSecond});
  playTo(session, kFramesPlayed);
  ASSERT_EQ(session.frame(), straight.frames);
  const std::int64_t target = std::max<std::int64_t>(0, straight.frames - c.back);
  for (std::int64_t i = 0; i + 1 < c.steps; ++i) session.stepBack(c.back / c.steps);
  session.stepBack(session.frame() - target);
  ASSERT_EQ(session.frame(), target);
  EXPECT_EQ(session.outcome(), PracticeOutcome::Playing);
  EXPECT_LE(session.keyframes(), static_cast<std::size_t>(target / c.keyframeFrames + 1))
      << "the keyframes of the frames gone back over are let go";
  front.jumped(session.pc());
  const int tonesBefore = front.tones;
  playTo(session, kFramesPlayed);
  EXPECT_EQ(session.frame(), straight.frames);
  EXPECT_EQ(session.outcome(), straight.outcome);
  EXPECT_EQ(practiceDigest(session.pc()), straight.digest);
  EXPECT_GE(front.tones, tonesBefore) << "frames played on are heard";
}

INSTANTIATE_TEST_SUITE_P(Rewinds, PracticeRewind,
                         ::testing::Values(RewindCase{"toTheStart", 500, 1'000'000, 1},
                                           RewindCase{"overAKeyframe", 500, 893, 1},
                                           RewindCase{"betweenKeyframes", 500, 2660, 1},
                                           RewindCase{"frameByFrame", 500, 20, 20},
                                           RewindCase{"overThePause", 97, 1434, 3},
                                           RewindCase{"defaultSpacing", PracticeSession::Spacing{}.frames, 4000, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PracticeSession, SlotsKeepAMomentAndItsPastAndGiveItBack) {
  const std::vector<FrontPlatform::Key> keys = steering(kFramesPlayed);
  const Straight straight = playedStraight(keys, kFramesPlayed);

  FrontPlatform front(keys);
  PracticeSession session(front, mazeSix().start, PracticeSession::Spacing{300, 3600 * kSecond});
  EXPECT_FALSE(session.load(2)) << "an empty slot gives nothing";
  playTo(session, 2000);
  session.save(2);
  const std::string atSave = practiceDigest(session.pc());
  playTo(session, 4000);
  session.save(0);
  session.restart();
  ASSERT_TRUE(session.load(2));
  EXPECT_EQ(session.frame(), 2000);
  EXPECT_EQ(practiceDigest(session.pc()), atSave);
  // Its past came back with it: it can go back before the moment kept.
  session.stepBack(500);
  front.jumped(session.pc());
  playTo(session, kFramesPlayed);
  EXPECT_EQ(practiceDigest(session.pc()), straight.digest);
  ASSERT_TRUE(session.load(0));
  EXPECT_EQ(session.frame(), 4000);
  front.jumped(session.pc());
  playTo(session, kFramesPlayed);
  EXPECT_EQ(practiceDigest(session.pc()), straight.digest);
}

// The keys of the line that stands, stamped from the hole's start: those of
// frames gone back over are gone.
TEST(PracticeSession, KeysPlayedAreTheLineThatStands) {
  const std::vector<FrontPlatform::Key> keys = steering(2000);
  FrontPlatform front(keys);
  PracticeSession session(front, mazeSix().start);
  playTo(session, 2000);
  const std::vector<KeyPress> all = session.keysPlayed();
  ASSERT_EQ(all.size(), keys.size() + 1) << "the turns, P and the key that ended the pause";
  EXPECT_GT(all.front().stamp, 0);
  EXPECT_LT(all.front().stamp, kSecond);
  session.stepBack(1000);
  const std::vector<KeyPress> kept = session.keysPlayed();
  EXPECT_LT(kept.size(), all.size());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], all[i]);
}

}  // namespace
}  // namespace quib
