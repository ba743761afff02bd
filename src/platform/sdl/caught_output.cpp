/*
 * Points the process's standard error descriptor at a temporary file, then puts it back and reads
 * the file. If the set-up fails, the stream stays as it was and the text comes out empty.
 */
#include "platform/sdl/caught_output.h"

#include <unistd.h>

namespace quib {

CaughtOutput::CaughtOutput() {
  // Text already buffered belongs to the real stream, so it must leave before the switch.
  std::fflush(stderr);
  caught_ = std::tmpfile();
  if (caught_ == nullptr) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(fileno(caught_), STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    std::fclose(caught_);
    caught_ = nullptr;
  }
}

CaughtOutput::~CaughtOutput() {
  restore();
  if (caught_ != nullptr) std::fclose(caught_);
}

void CaughtOutput::restore() {
  // Makes a second call harmless, since both text() and the destructor come here.
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
}

std::string CaughtOutput::text() {
  restore();
  if (caught_ == nullptr) return "";
  std::rewind(caught_);
  std::string joined;
  std::string line;
  const auto endLine = [&] {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    line.clear();
  };
  for (int c = std::fgetc(caught_); c != EOF; c = std::fgetc(caught_)) {
    if (c == '\n') {
      endLine();
    } else {
      line += static_cast<char>(c);
    }
  }
  // Handles a last line without a newline.
  endLine();
  return joined;
}

}  // namespace quib
