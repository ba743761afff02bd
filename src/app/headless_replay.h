#pragma once

#include <optional>
#include <string>

#include "app/script.h"
#include "app/script_player.h"
#include "host/time.h"

namespace quib {

class Pc;

// The game headless on emulated time, fed by a recording's keys alone and
// as fast as it runs: what a platform that replays a recording to prove or
// to survey it does at each of the game's calls. The run ends (RunEnded,
// status 0) once the recording has nothing more to give, or at the bound
// of emulated time, or when time stands still; stopReason says which.
class HeadlessReplay {
 public:
  HeadlessReplay(Script script, Nanos longest);

  void sync(Pc& pc);
  void waitForKey(Pc& pc);

  // Empty for the recording's own end.
  const std::optional<std::string>& stopReason() const { return stopReason_; }
  // The run was ended by the bound of emulated time.
  bool reachedLimit() const { return reachedLimit_; }

 private:
  [[noreturn]] void stop(std::string reason);
  [[noreturn]] void stopAtLimit();

  ScriptPlayer player_;
  Nanos longest_;
  std::optional<std::string> stopReason_;
  bool reachedLimit_ = false;
};

}  // namespace quib
