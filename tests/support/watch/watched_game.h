#pragma once

// The game run under watch: a player of the caller's choosing presses the
// keys, and after every host call the watch checks what must always hold.
// Shared by the monkey soak and the whole-game fuzz target.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/pc.h"
#include "state/flow.h"
#include "state/game_state.h"

namespace quib::watch {

// Something that must hold did not; the message says what, where and when.
class Broken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a player sees of the game when asked for keys.
struct Moment {
  Pc& pc;
  const GameState& state;
  Flow flow;  // the state of the game's flow now running
};

class Player {
 public:
  virtual ~Player() = default;
  // At every host call: the player may press keys (pc.keyBuffer()).
  virtual void meanwhile(const Moment& now) = 0;
  // The game waits for a key and none is waiting: the player may let time
  // pass (pc.advanceTo) and must press a key, or end the run (RunEnded).
  virtual void answer(const Moment& now) = 0;
  // The game enters a new state of its flow.
  virtual void entering(Flow) {}
};

struct Figures {
  std::int64_t runs = 0;         // program runs, each from the title screen
  std::int64_t courses = 0;      // courses played to their end
  std::int64_t unforfeited = 0;  // of them, courses without a forfeit: through the best-scores step
  std::int64_t frames = 0;       // frames of play
  std::int64_t keys = 0;         // keys pressed
  Nanos emulated = 0;            // emulated time
  Figures& operator+=(const Figures& more);
};

// The checks made of the data directory: every file in it is one of the
// game's and of the form the game writes; no temporary file is left. Empty
// when all is well, else what is wrong.
std::string dataFilesProblem(const std::filesystem::path& directory);

// One run of the program in `directory`, from program start to the end of
// the exit screen, or until the player or the emulated-time limit ends it.
// Throws Broken when a check fails; a FatalError of the game is let through.
Figures watchedRun(const std::filesystem::path& directory, Player& player, Nanos startOfDay, Nanos timeLimit);

}  // namespace quib::watch
