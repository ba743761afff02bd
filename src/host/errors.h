#pragma once

#include <stdexcept>
#include <string>

namespace quib {

// A failure the game cannot go on from, such as a settings file that cannot be
// written. main prints the message as one line and exits non-zero.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform ends the run: the window was closed, a script said quit, or a
// headless run came to its end. Unwinds the game to main, which exits with
// `status` after printing `message` when it is not empty.
struct RunEnded {
  int status = 0;
  std::string message;
};

}  // namespace quib
