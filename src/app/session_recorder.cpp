#include "app/session_recorder.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/script.h"
#include "host/errors.h"

namespace quib {

SessionRecorder::SessionRecorder(const std::filesystem::path& file, Nanos startOfDay) : file_(file) {
  out_ = std::fopen(file.c_str(), "w");
  if (out_ == nullptr) {
    throw FatalError("quibroll: cannot write the recording " + file.string() + ": " + std::strerror(errno));
  }
  try {
    write(clockLine(startOfDay));
  } catch (const FatalError&) {
    std::fclose(out_);
    throw;
  }
}

SessionRecorder::~SessionRecorder() { std::fclose(out_); }

void SessionRecorder::record(const KeyPress& key) { write(keyLines(key)); }

void SessionRecorder::write(const std::string& text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    throw FatalError("quibroll: cannot write the recording " + file_.string() + ": " + std::strerror(errno));
  }
}

}  // namespace quib
