#pragma once

#include <cstdio>
#include <string>

namespace quib {

// Catches what libraries write to the standard error stream while it lives
// (ALSA writes several lines of its own when it finds no sound card), so that
// the game can fold it into a line of its own. The stream is restored when it
// ends, or at text().
class CaughtOutput {
 public:
  CaughtOutput();
  ~CaughtOutput();
  CaughtOutput(const CaughtOutput&) = delete;
  CaughtOutput& operator=(const CaughtOutput&) = delete;

  // Ends the catching and gives what was written, its lines joined by "; ",
  // blank lines left out.
  std::string text();

 private:
  void restore();

  int saved_ = -1;
  std::FILE* caught_ = nullptr;
};

}  // namespace quib
