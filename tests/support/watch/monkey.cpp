#include "support/watch/monkey.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/key_names.h"

namespace quib::watch {

namespace {

// Host calls at one emulated time after which a key comes all the same: with
// a speed count below 1 and no snow suppression a frame takes no emulated
// time, yet the player goes on pressing keys.
constexpr std::int64_t kStillCallsPerKey = 4000;

constexpr std::array kEveryKey = {
    "A",     "B",    "C",    "D",    "E",   "F",     "G",     "H",   "I",         "J",   "K",  "L",    "M",
    "N",     "O",    "P",    "Q",    "R",   "S",     "T",     "U",   "V",         "W",   "X",  "Y",    "Z",
    "a",     "e",    "g",    "n",    "q",   "y",     "0",     "1",   "2",         "3",   "4",  "5",    "9",
    "+",     "-",    ",",    "\"",   "#",   "Space", "Enter", "Esc", "Backspace", "Tab", "Up", "Down", "Left",
    "Right", "PgUp", "PgDn", "Home", "End", "Ins",   "Del",   "F1",  "F5",        "F10"};

// What a dialog is likely to be answered with: the keys the dialogs offer
// come often, everything else now and then.
constexpr std::array kAnswers = {"Y", "Y", "Y", "Y", "N", "N", "C", "G",     "G",     "g",         "1",    "1",
                                 "2", "2", "A", "B", "X", "Z", "Q", "Space", "Enter", "Backspace", "Down", "PgDn"};

}  // namespace

Nanos Monkey::pause(double meanSeconds) {
  const double seconds = std::exponential_distribution<double>(1.0 / meanSeconds)(random_);
  return static_cast<Nanos>(std::min(seconds, 30 * meanSeconds) * kSecond);
}

void Monkey::press(Pc& pc, const char* name) {
  auto key = keyFromName(name);
  if (!key) throw Broken(std::string("the monkey has no key named ") + name);
  key->stamp = pc.now();
  pc.keyBuffer().push(*key);
}

const char* Monkey::anyKey() {
  return kEveryKey[std::uniform_int_distribution<std::size_t>(0, kEveryKey.size() - 1)(random_)];
}

void Monkey::entering(Flow flow) {
  answers_.clear();
  if (flow == Flow::FirstHoleSetUp) forfeits_ = chance(0.6);
}

void Monkey::pressPlayKey(const Moment& now) {
  Pc& pc = now.pc;
  const std::int16_t speed = now.state.speedCount;
  // A game run wild is slowed down, one that crawls is sped up.
  if ((speed < 200 || speed > 20000) && chance(0.5)) {
    press(pc, "O");
    answers_ = {"1", speed < 200 ? (chance(0.5) ? "1" : "2") : (chance(0.5) ? "3" : "4")};
    return;
  }
  const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
  static constexpr std::array kDirections = {"E", "D", "S", "F", "e", "d", "s", "f"};
  if (roll < 0.80) {
    press(pc, kDirections[std::uniform_int_distribution<std::size_t>(0, kDirections.size() - 1)(random_)]);
  } else if (roll < 0.85) {
    press(pc, forfeits_ ? "N" : "S");
    answers_ = {chance(0.8) ? "Y" : "N"};
  } else if (roll < 0.865) {
    press(pc, "Q");
    const double quit = std::uniform_real_distribution<double>(0, 1)(random_);
    answers_ = {quit < 0.9 || !forfeits_ ? "C" : quit < 0.97 ? "N" : "Q"};
  } else if (roll < 0.875) {
    press(pc, "O");
    const double page = std::uniform_real_distribution<double>(0, 1)(random_);
    if (page < 0.4) {
      answers_ = {"1", chance(0.5) ? "5" : (chance(0.5) ? "2" : "3")};
    } else if (page < 0.8) {
      answers_ = {"2", chance(0.4) ? "Y" : (chance(0.6) ? "N" : "A")};
    } else {
      answers_ = {"3"};
    }
  } else if (roll < 0.885) {
    press(pc, "I");
    answers_ = {"Down", "PgDn", "S", "PgUp", "Up", "G"};
  } else if (roll < 0.96) {
    static constexpr std::array kOthers = {"P", "H", "B", "T", "+", "p", "h", "b", "t"};
    press(pc, kOthers[std::uniform_int_distribution<std::size_t>(0, kOthers.size() - 1)(random_)]);
  } else {
    // A player set on finishing the course keeps off the keys that end it.
    const char* key = anyKey();
    while (!forfeits_ && std::string_view("NnQq").find(key[0]) != std::string_view::npos && key[1] == '\0') {
      key = anyKey();
    }
    press(pc, key);
  }
}

void Monkey::meanwhile(const Moment& now) {
  Pc& pc = now.pc;
  if (now.flow == Flow::Play) {
    if (pc.now() >= nextPlayKey_ || pc.callsWithoutTime() >= kStillCallsPerKey) {
      pressPlayKey(now);
      nextPlayKey_ = pc.now() + pause(1.5);
    }
    return;
  }
  // Keys pressed while the game shows something or sounds its tones.
  if (pc.now() >= nextPlayKey_) {
    if (chance(0.05)) press(pc, anyKey());
    nextPlayKey_ = pc.now() + pause(1.0);
  }
}

void Monkey::answer(const Moment& now) {
  Pc& pc = now.pc;
  // A player thinks a while, sometimes a long while.
  pc.advanceTo(pc.now() + (chance(0.02) ? pause(120) : pause(0.8)));
  if (!answers_.empty()) {
    press(pc, answers_.front());
    answers_.pop_front();
    return;
  }
  if (chance(0.1)) {
    press(pc, anyKey());
  } else {
    press(pc, kAnswers[std::uniform_int_distribution<std::size_t>(0, kAnswers.size() - 1)(random_)]);
  }
}

}  // namespace quib::watch
