/*
 * Plays a parsed script into a Pc by moving one index, next_, forward through the command list.
 * runDue carries out commands from that index until it meets one that is not yet due, so an early
 * command holds back those behind it and the list has to be in time order. The query methods read
 * the index without moving it. A failed dump or an impossible shot leaves runDue as a FatalError,
 * and a quit leaves it as RunEnded.
 */
#include "app/script_player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/errors.h"
#include "host/file_calls.h"
#include "host/pc.h"
#include "host/screen_picture.h"

namespace quib {

namespace {

void writeText(const std::string& file, const std::string& text) {
  const auto fail = [&](int error) {
    throw FatalError("cannot write the screen dump " + file + ": " + std::strerror(error));
  };
  std::FILE* out = std::fopen(systemName(file).c_str(), "wb");
  if (out == nullptr) fail(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
  // The error number is kept before fclose, which may overwrite it. The stream is closed before
  // either throw, and an earlier write error is reported ahead of one from closing.
  const int writeError = errno;
  if (std::fclose(out) != 0 && written) fail(errno);
  if (!written) fail(writeError);
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, PictureWriter writePicture)
    : script_(std::move(script)), writePicture_(std::move(writePicture)) {}

void ScriptPlayer::runDue(Pc& pc, bool waiting) {
  // Time decides first, and the call count only breaks a tie. A command at 2 s for call 3 waits
  // while the count there is 2, but is due once the time has passed 2 s or the game waits for a
  // key.
  const auto due = [&](const ScriptCommand& command) {
    if (command.at != pc.now()) return command.at < pc.now();
    return waiting || command.call <= pc.callsAtThisTime();
  };
  while (next_ < script_.commands.size() && due(script_.commands[next_])) {
    // The index moves before the command runs, so one that throws is not carried out again by a
    // later runDue.
    const ScriptCommand& command = script_.commands[next_++];
    switch (command.kind) {
      case ScriptCommand::Kind::Key: {
        KeyPress key = command.key;
        key.stamp = pc.now();
        key.call = pc.callsAtThisTime();
        // A full buffer drops the key, as the PC's BIOS does.
        pc.keyBuffer().push(key);
        break;
      }
      case ScriptCommand::Kind::Shot:
        if (!writePicture_) throw FatalError("this build cannot write the picture " + command.file);
        writePicture_(command.file, renderScreen(pc));
        break;
      case ScriptCommand::Kind::Dump: writeText(command.file, dumpScreen(pc)); break;
      case ScriptCommand::Kind::Quit: throw RunEnded{0, ""};
    }
  }
}

std::optional<Nanos> ScriptPlayer::nextCommandTime() const {
  if (usedUp()) return std::nullopt;
  return script_.commands[next_].at;
}

std::optional<Nanos> ScriptPlayer::nextKeyTime() const {
  // Shots, dumps and quits are skipped, so this can be later than nextCommandTime.
  for (std::size_t i = next_; i < script_.commands.size(); ++i) {
    if (script_.commands[i].kind == ScriptCommand::Kind::Key) return script_.commands[i].at;
  }
  return std::nullopt;
}

bool ScriptPlayer::usedUp() const { return next_ >= script_.commands.size(); }

Nanos ScriptPlayer::lastCommandTime() const { return script_.commands.empty() ? 0 : script_.commands.back().at; }

}  // namespace quib
