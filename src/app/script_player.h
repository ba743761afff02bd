#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/script.h"

namespace quib {

class Pc;
struct Picture;

// Writes a `shot` picture to its file; a front end without PNG support gives
// none, and its scripts then refuse `shot`.
using PictureWriter = std::function<void(const std::filesystem::path&, const Picture&)>;

// Carries out a script's commands against a running Pc: each command at the
// first host call at or after its script time. Shared by the headless runner
// and by a window replaying a recording.
class ScriptPlayer {
 public:
  ScriptPlayer(Script script, PictureWriter writePicture);

  // Carries out every command whose time has come (pc.now() past its time,
  // or at it and at or past its host call there): keys go into the keyboard
  // buffer stamped with pc.now() and the call, shots and dumps are written.
  // While the game waits for a key (`waiting`) no other call comes at this
  // time, so every command at it is due. Throws RunEnded{0} at quit.
  void runDue(Pc& pc, bool waiting = false);

  // Time of the next command not yet carried out, and of the next key command.
  std::optional<Nanos> nextCommandTime() const;
  std::optional<Nanos> nextKeyTime() const;
  bool usedUp() const;
  Nanos lastCommandTime() const;  // script time of the last command (0 for an empty script)

 private:
  Script script_;
  PictureWriter writePicture_;
  std::size_t next_ = 0;
};

}  // namespace quib
