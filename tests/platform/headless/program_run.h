#pragma once

// Runs the quibroll program in a fresh directory of its own, which is its
// current directory, and keeps what it printed and its exit status.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib::testing {

class ProgramRun {
 public:
  struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
  };

  ProgramRun() : directory_(TestMachine::freshDirectory()), output_(TestMachine::freshDirectory()) {}
  ~ProgramRun() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    std::filesystem::remove_all(output_, ignored);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  void write(const std::string& name, const std::string& text) const { writeBytes(directory_ / name, text); }

  static std::string contentsOf(const std::filesystem::path& file) { return readBytes(file); }

  // `arguments` as the shell would split them.
  Outcome run(const std::string& arguments) const {
    const std::string command = "cd '" + directory_.string() + "' && '" + QUIBROLL_BINARY + "' " + arguments +
                                " </dev/null >'" + (output_ / "out").string() + "' 2>'" + (output_ / "err").string() +
                                "'";
    const int status = std::system(command.c_str());
    Outcome outcome;
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    outcome.out = contentsOf(output_ / "out");
    outcome.err = contentsOf(output_ / "err");
    return outcome;
  }

 private:
  std::filesystem::path directory_;
  std::filesystem::path output_;
};

}  // namespace quib::testing
