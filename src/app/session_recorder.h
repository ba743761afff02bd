#pragma once

#include <cstdio>
#include <filesystem>

#include "host/keyboard.h"
#include "host/time.h"

namespace quib {

// Writes a session as a script while it is played: the clock line first, then
// every key that reached the game. Each line goes to the file at once, so that
// a window closed in any way keeps what was played. Throws FatalError when the
// file cannot be written.
class SessionRecorder {
 public:
  SessionRecorder(const std::filesystem::path& file, Nanos startOfDay);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  void record(const KeyPress& key);

 private:
  void write(const std::string& text);

  std::filesystem::path file_;
  std::FILE* out_ = nullptr;
};

}  // namespace quib
