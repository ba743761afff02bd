// Every process a league test starts ends with the test, whatever happens to
// it. The test program adopts what its children leave behind (a league's
// verifiers, when the league is killed first); when a test is over, whatever
// of that is still there is ended. A test that runs past kTestSeconds, or a
// program that terminates, ends everything it started before it goes, so
// that nothing holds ctest's output open or outlives the run.
//
// The program's temporary files, and those of everything it starts (TMPDIR),
// go in a folder of its own: what a test leaves there (the scratch folders
// of a league killed while it verified) is removed when the test is over,
// and the folder when the program ends, however it ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "league_support.h"

namespace quib::league::testing {
namespace {

// A child of this program, as /proc tells of it.
struct Child {
  pid_t pid = 0;
  char state = '?';  // Z once it has ended, until it is waited for
  pid_t group = 0;
};

// The children of every thread of this program, those it adopted included.
std::vector<Child> children() {
  std::vector<Child> found;
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
    std::ifstream list(task.path() / "children");
    for (Child c; list >> c.pid;) {
      // "PID (NAME) STATE PARENT GROUP ...", where NAME may hold anything.
      std::ifstream stat("/proc/" + std::to_string(c.pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto name = line.rfind(')');
      pid_t parent = 0;
      if (name != std::string::npos) std::istringstream(line.substr(name + 1)) >> c.state >> parent >> c.group;
      found.push_back(c);
    }
  }
  return found;
}

// Kills each child and the process group it leads, if any, and waits for
// it; again for what their ends hand over to this program. Returns how many
// were still running.
int endEveryChild() {
  int ended = 0;
  for (int round = 0; round < 100; ++round) {
    const std::vector<Child> now = children();
    if (now.empty()) break;
    for (const Child& c : now) {
      if (c.group == c.pid) ::kill(-c.pid, SIGKILL);
      if (c.state != 'Z' && ::kill(c.pid, SIGKILL) == 0) ++ended;
      waitpid(c.pid, nullptr, 0);
    }
  }
  return ended;
}

// Waits for the ended processes this program adopted (a killed league's
// verifiers), which nothing else waits for. They are told from the test's
// own children, which their owners wait for, by their process group: a
// verifier has one of its own, a child of the test stays in the test's.
void waitForAdopted() {
  for (const Child& c : children()) {
    if (c.state == 'Z' && c.group != getpgrp()) waitpid(c.pid, nullptr, WNOHANG);
  }
}

// The program's temporary folder, once its tests have begun.
std::filesystem::path programFolder;

void removeProgramFolder() {
  std::error_code ignored;
  if (!programFolder.empty()) std::filesystem::remove_all(programFolder, ignored);
}

[[noreturn]] void terminating() {
  std::fputs(
      "the test program terminates (an exception not caught, or a thread not joined); "
      "what it started is ended first\n",
      stderr);
  endEveryChild();
  removeProgramFolder();
  std::abort();
}

// Ends what a test left running, and the test itself when it runs past its time.
class ProcessGuard : public ::testing::EmptyTestEventListener {
 public:
  ProcessGuard() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::set_terminate(terminating);
  }

  void OnTestProgramStart(const ::testing::UnitTest&) override {
    programFolder = std::filesystem::temp_directory_path() / ("league-tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(programFolder);
    setenv("TMPDIR", programFolder.c_str(), 1);
    watching_ = std::thread([this] { watch(); });
  }

  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    {
      const std::lock_guard lock(mutex_);
      over_ = true;
      wake_.notify_all();
    }
    watching_.join();
    removeProgramFolder();
  }

  void OnTestStart(const ::testing::TestInfo&) override {
    const std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kTestSeconds);
    running_ = true;
    wake_.notify_all();
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    {
      const std::lock_guard lock(mutex_);
      running_ = false;
    }
    if (const int left = endEveryChild(); left > 0) {
      std::fprintf(stderr, "%s.%s left %d processes running; they were ended\n", test.test_suite_name(), test.name(),
                   left);
    }
    std::error_code ignored;
    for (const auto& left : std::filesystem::directory_iterator(programFolder, ignored)) {
      std::filesystem::remove_all(left.path(), ignored);
    }
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!over_) {
      waitForAdopted();
      const auto now = std::chrono::steady_clock::now();
      if (!running_) {
        wake_.wait_for(lock, std::chrono::seconds(1));
      } else if (now < deadline_) {
        wake_.wait_until(lock, std::min(deadline_, now + std::chrono::seconds(1)));
      } else {
        std::fprintf(stderr, "the test ran past its %d s and is ended, with everything it started\n", kTestSeconds);
        std::fflush(stderr);
        endEveryChild();
        removeProgramFolder();
        std::_Exit(1);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_;
  bool running_ = false;
  bool over_ = false;
  std::thread watching_;
};

[[maybe_unused]] const bool guarded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessGuard);
  return true;
}();

}  // namespace
}  // namespace quib::league::testing
