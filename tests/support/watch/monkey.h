#pragma once

#include <cstdint>
#include <deque>
#include <random>

#include "host/keyboard.h"
#include "support/watch/watched_game.h"

namespace quib::watch {

// A random player who presses keys of every kind: mostly the pusher's four,
// now and then every other play key, with the dialogs they open answered
// (forfeits taken or declined, quits mostly answered C, new games), and
// anything at all where the game waits for a key. Four courses in ten it
// plays to their end, never forfeiting or leaving them in play, so that
// they reach the best scores.
// Like a player, it slows a game that has become absurdly fast.
class Monkey final : public Player {
 public:
  explicit Monkey(std::uint64_t seed) : random_(seed) {}

  void meanwhile(const Moment& now) override;
  void answer(const Moment& now) override;
  void entering(Flow flow) override;

 private:
  void press(Pc& pc, const char* name);
  void pressPlayKey(const Moment& now);
  const char* anyKey();
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  Nanos pause(double meanSeconds);

  std::mt19937_64 random_;
  std::deque<const char*> answers_;  // the answers to the dialog just opened
  Nanos nextPlayKey_ = 0;
  bool forfeits_ = false;
};

}  // namespace quib::watch
