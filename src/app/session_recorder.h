#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/script.h"
#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

class Pc;
class ScriptPlayer;

// Writes a session as a script while it is played: the header with the
// program's version, the clock line, the game's four data files as they were
// at the start, then every key that reached the game. Each line goes to the
// file at once, so that a window closed in any way keeps what was played;
// the file is forced to the disk at most a second of play apart, so that a
// machine that fails loses no more than the last second. A second of play
// without a line writes the emulated time on a line of its own ("at T", a
// mark), so that a game killed without a word is resumed within a second of
// where it stood; a mark carries no command, and the game replays the same
// with or without it. Throws FatalError when the file cannot be written.
//
// Every front end names the files (takeDataFiles of its data folder as the
// session starts): a recording without them replays from an empty folder,
// and a changed speed or snow setting would replay as the default.
class SessionRecorder {
 public:
  // A file that --record names is made, or written over, wherever it is. The
  // recordings folder makes the session's file itself, empty: it is written
  // only while it is still that, a file and not a link.
  enum class Opening { CreateOrReplace, MadeForIt };

  SessionRecorder(const std::filesystem::path& file, Nanos startOfDay, const std::vector<DataFileImage>& files,
                  Opening opening = Opening::CreateOrReplace);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  void record(const KeyPress& key);
  // A comment line, such as where a resumed session came from.
  void note(const std::string& comment);
  // The window closed, or a stop signal came, at emulated time `at`: "at T"
  // and "quit" end the file, so that a replay ends where the session did.
  void closedAt(Nanos at);

  // A mark is written once this much play has gone by since the last line.
  static constexpr Nanos kMarkInterval = kSecond;
  // Play has reached emulated time `now` (called at every host call, so it
  // costs a comparison until a mark is due).
  void reached(Nanos now) {
    if (now - lastLine_ >= kMarkInterval) mark(now);
  }

  const std::filesystem::path& file() const { return file_; }
  // From now on a failed write does not end the game: the recording stops,
  // and says so once on the standard error stream.
  void stopOnFailure() { stopOnFailure_ = true; }

  // Called now and then as play goes on: what was written more than a second
  // of play ago is forced to the disk.
  void keepUp(Nanos now);

  // The file takes another name in its folder; it stays open. Nothing that
  // stands at that name is replaced: the file keeps its name then (and says
  // so, when a failure does not end the game).
  void rename(const std::filesystem::path& to);

 private:
  void write(const std::string& text, Nanos at);
  void mark(Nanos now);

  std::filesystem::path file_;
  std::FILE* out_ = nullptr;
  Nanos lastForced_ = 0;
  Nanos lastLine_ = 0;  // the emulated time of the last key, mark or close written
  bool unforced_ = false;
  bool stopOnFailure_ = false;
  bool stopped_ = false;
};

// Carries out the script's due commands (a window or a page replaying a
// recording); with a recorder, the keys it gives the game go into the
// recording as well, in the order the game will read them.
void runScriptRecorded(ScriptPlayer& player, Pc& pc, bool keyWait, SessionRecorder* recorder);

}  // namespace quib
