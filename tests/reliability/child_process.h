#pragma once

// Runs part of the game in a child process, where the test can take away
// what a player's machine may lack (write permission, disk space) or stop
// the process dead, without touching the test itself.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/errors.h"
#include "support/test_machine.h"

namespace quib::testing::reliability {

struct ChildLimits {
  std::optional<rlim_t> fileSize;                 // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  std::optional<std::filesystem::path> readOnly;  // this directory cannot be written to
  unsigned seconds = 0;                           // SIGALRM ends a child that runs longer (0: no limit)
  bool errorStream = false;                       // the message is all the child wrote to its standard error
};

struct ChildOutcome {
  int status = -1;      // exit status, or -1 when a signal ended the child
  int signal = 0;       // the signal that ended it
  std::string message;  // the FatalError's message, if one ended it (with errorStream: all it wrote)
};

// The user nobody, whom permissions bind as they bind a player; root is not
// bound by them.
constexpr uid_t kNobody = 65534;

inline void applyLimits(const ChildLimits& limits) {
  if (limits.readOnly) {
    ::chmod(limits.readOnly->c_str(), 0555);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(97);
  }
  if (limits.fileSize) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*limits.fileSize, *limits.fileSize};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(98);
  }
}

// Exit status 0 when the body returns or the game waits for a key that the
// test did not give (it got as far as it could), 1 with the message when a
// FatalError ends it.
inline ChildOutcome inChild(const std::function<void()>& body, const ChildLimits& limits = {}) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    applyLimits(limits);
    if (limits.errorStream) ::dup2(pipeEnds[1], 2);
    if (limits.seconds > 0) ::alarm(limits.seconds);
    int status = 0;
    std::string message;
    try {
      body();
    } catch (const FatalError& error) {
      status = 1;
      message = error.what();
      if (limits.errorStream) message += "\n";
    } catch (const TestPlatform::RunOut&) {
    } catch (const RunEnded&) {
    } catch (...) {
      status = 3;
    }
    std::fflush(stderr);
    if (::write(pipeEnds[1], message.data(), message.size()) < 0) status = 4;
    ::_exit(status);
  }
  ::close(pipeEnds[1]);
  ChildOutcome outcome;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    outcome.message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Every entry of a directory with its bytes ("<directory>" for a directory).
inline std::map<std::string, std::string> directoryContents(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      files[name] = "<directory>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return files;
}

}  // namespace quib::testing::reliability
