#pragma once

// Runs part of the game in a child process, where the test can take away
// what a player's machine may lack (write permission, disk space) or stop
// the process dead, without touching the test itself; and runs the program
// itself, or a command of the shell, so that whatever they start ends with
// the test, however the test ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/errors.h"
#include "support/test_machine.h"

namespace quib::testing::reliability {

// How long the test waits for a child before it takes it for hung: a
// limit that only a hang reaches, however busy the machine (a sanitized
// build at eight tests a core takes seconds where it needs milliseconds),
// and well below ctest's own (1,500 s), so that a hung child fails its test
// with a message and ends with it instead of holding up the run.
inline constexpr unsigned kHangSeconds = 300;

struct ChildLimits {
  std::optional<rlim_t> fileSize;                 // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  std::optional<std::filesystem::path> readOnly;  // this directory cannot be written to
  unsigned seconds = kHangSeconds;                // SIGALRM ends a child that runs longer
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

// In a child just forked from `parent`: SIGKILL ends it when the test
// process ends, however that ends (a crash, or ctest's own timeout).
inline void endsWithTheTest(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(96);
}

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
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    endsWithTheTest(parent);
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

// A program the test started, in a process group of its own: it ends with
// the test process however that ends, and its group is killed when the
// test is done with it, whatever the test's checks found.
class Spawned {
 public:
  // Runs `words` (the program's path first) in `directory`, its standard
  // input from /dev/null and its output and error streams to the files
  // named (/dev/null if empty).
  Spawned(const std::vector<std::string>& words, const std::filesystem::path& directory = {},
          const std::filesystem::path& output = {}, const std::filesystem::path& errors = {}) {
    // What the child needs is made before the fork: between the fork and the
    // program, the child may only make system calls.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string in = "/dev/null";
    const std::string out = output.empty() ? in : output.string();
    const std::string err = errors.empty() ? in : errors.string();
    const std::string folder = directory.string();
    // The child tells through this pipe why the program could not start;
    // the program's start closes it (it closes when a program starts).
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(told[0]);
      ::setpgid(0, 0);
      endsWithTheTest(parent);
      const int streams[] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                             ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
      bool ready = folder.empty() || ::chdir(folder.c_str()) == 0;
      for (int stream = 0; stream < 3; ++stream) {
        ready = ready && streams[stream] >= 0 && ::dup2(streams[stream], stream) >= 0;
      }
      if (ready) ::execv(argv[0], argv.data());
      const int error = errno;
      if (::write(told[1], &error, sizeof error) < 0) ::_exit(121);
      ::_exit(122);
    }
    ::close(told[1]);
    if (pid_ < 0) {
      ::close(told[0]);
      return;
    }
    // Set by both, so that the group is there whichever runs first.
    ::setpgid(pid_, pid_);
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // Until the program runs, the child is a copy of the test, with the
    // test's files open and its signals' default actions.
    int error = 0;
    ssize_t length = 0;
    do {
      length = ::read(told[0], &error, sizeof error);
    } while (length < 0 && errno == EINTR);
    ::close(told[0]);
    running_ = length == 0;
  }
  ~Spawned() {
    if (pid_ <= 0) return;
    if (!status_) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  // Whether the program runs (or ran): a child that could not start it has
  // ended with status 122.
  bool started() const { return pid_ > 0 && pidfd_ >= 0 && running_; }
  pid_t pid() const { return pid_; }
  void signal(int number) const {
    if (pidfd_ >= 0 && !status_) ::syscall(SYS_pidfd_send_signal, pidfd_, number, nullptr, 0);
  }

  // Whether the program has ended (without waiting).
  bool ended() { return waitUpTo(0).has_value(); }

  // The program's wait status once it has ended; a program that runs on
  // for `seconds` is taken for hung: it is killed, and nothing is given.
  std::optional<int> wait(unsigned seconds = kHangSeconds) {
    const auto status = waitUpTo(static_cast<int>(seconds) * 1000);
    if (!status && pidfd_ >= 0) {
      ::kill(-pid_, SIGKILL);
      waitUpTo(-1);
    }
    return status;
  }

  // Waits until `happened` holds while the program runs: false when the
  // program ended first, or hung before it (it is then killed).
  bool waitFor(const std::function<bool()>& happened) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      if (happened()) return true;
      if (pidfd_ < 0 || waitUpTo(5).has_value()) return happened();
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec - start.tv_sec >= static_cast<time_t>(kHangSeconds)) {
        ::kill(-pid_, SIGKILL);
        waitUpTo(-1);
        return false;
      }
    }
  }

 private:
  std::optional<int> waitUpTo(int milliseconds) {
    if (status_ || pidfd_ < 0) return status_;
    pollfd ready{pidfd_, POLLIN, 0};
    int polled = 0;
    do {
      polled = ::poll(&ready, 1, milliseconds);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) return std::nullopt;
    // The program has ended but is not yet reaped, so that its number still
    // names its group: whatever it left in the group goes with it.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
    return status_;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool running_ = false;
  std::optional<int> status_;
};

// Runs a command of the shell under a guardian: the command's own process
// and whatever it starts (in any process group) are the guardian's to reap
// once orphaned, and the guardian kills them all when the command ends, when
// the test process ends however that ends, or when the command runs on for
// `seconds`. Gives the command's wait status, or nothing when it hung.
inline std::optional<int> shell(const std::string& command, unsigned seconds = kHangSeconds) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t guardian = ::fork();
  if (guardian == 0) {
    ::close(pipeEnds[0]);
    sigset_t heard;
    sigset_t before;
    ::sigemptyset(&heard);
    ::sigaddset(&heard, SIGCHLD);
    ::sigaddset(&heard, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &heard, &before);
    if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0 || ::getppid() != parent) ::_exit(96);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t worker = ::fork();
    if (worker == 0) {
      ::sigprocmask(SIG_SETMASK, &before, nullptr);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int result[2] = {0, 0};  // whether the command ended, and its wait status
    timespec left{static_cast<time_t>(seconds), 0};
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (worker > 0 && result[0] == 0) {
      const int heardOne = ::sigtimedwait(&heard, nullptr, &left);
      if (heardOne == SIGUSR1 || (heardOne < 0 && errno == EAGAIN)) break;  // the test ended, or the command hung
      int status = 0;
      for (pid_t ended = 0; (ended = ::waitpid(-1, &status, WNOHANG)) > 0;) {
        if (ended == worker) {
          result[0] = 1;
          result[1] = status;
        }
      }
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      left.tv_sec = std::max<time_t>(0, static_cast<time_t>(seconds) - (now.tv_sec - start.tv_sec));
    }
    // Every process left, and those they leave in turn, until none is.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(::getpid()));
    for (;;) {
      char list[4096];
      const int file = ::open(path, O_RDONLY | O_CLOEXEC);
      const ssize_t length = file < 0 ? 0 : ::read(file, list, sizeof list - 1);
      if (file >= 0) ::close(file);
      list[std::max<ssize_t>(0, length)] = '\0';
      // A list cut short ends in a number cut short: it is left for the next round.
      if (char* last = std::strrchr(list, ' '); length == static_cast<ssize_t>(sizeof list) - 1 && last != nullptr) {
        *last = '\0';
      }
      for (char* word = list; *word != '\0';) {
        char* end = nullptr;
        const long pid = std::strtol(word, &end, 10);
        if (end == word) break;
        if (pid > 1) ::kill(static_cast<pid_t>(pid), SIGKILL);
        word = end;
      }
      int status = 0;
      const pid_t ended = ::waitpid(-1, &status, 0);
      if (ended < 0 && errno == ECHILD) break;
      if (ended == worker && result[0] == 0) result[1] = status;
    }
    if (::write(pipeEnds[1], result, sizeof result) != static_cast<ssize_t>(sizeof result)) ::_exit(95);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  int result[2] = {0, 0};
  const bool told = guardian > 0 && ::read(pipeEnds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
  ::close(pipeEnds[0]);
  if (guardian > 0) ::waitpid(guardian, nullptr, 0);
  if (!told || result[0] == 0) return std::nullopt;
  return result[1];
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
