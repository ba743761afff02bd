#pragma once

#include <cstddef>
#include <optional>

#include "platform/headless/script.h"

namespace quib {

class Pc;

// Carries out a script's commands against a running Pc: each command at the
// first host call at or after its script time. Shared by the headless runner
// and by a window replaying a recording.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script);

  // Carries out every command whose time has come (pc.now() >= its time):
  // keys go into the keyboard buffer stamped with pc.now(), shots and dumps are
  // written. Throws RunEnded{0} at quit.
  void runDue(Pc& pc);

  // Time of the next command not yet carried out, and of the next key command.
  std::optional<Nanos> nextCommandTime() const;
  std::optional<Nanos> nextKeyTime() const;
  bool usedUp() const;
  Nanos lastCommandTime() const;  // script time of the last command (0 for an empty script)

 private:
  Script script_;
  std::size_t next_ = 0;
};

}  // namespace quib
