// A named pipe, a device or a folder where the command line names a file:
// the program says so in one line and ends at once, without opening it in a
// way that waits. And a stop signal ends a wait for the standard input.
// Each run is a child process that the test ends should it hang, so that a
// fault fails the test instead of holding it up.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/given_files.h"
#include "child_process.h"
#include "host/errors.h"
#include "support/game_files.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// Far more than a refusal takes, even in a sanitizer build; a run still
// going then is waiting on something.
constexpr auto kLongestRun = std::chrono::seconds(20);

// The program in `directory`, its output and errors in files there, its
// standard input `input` (a descriptor the child takes over). The process
// is ended and reaped with the object, whatever the test did meanwhile.
class ProgramChild {
 public:
  ProgramChild(const fs::path& directory, const std::vector<std::string>& arguments, int input)
      : directory_(directory) {
    std::vector<char*> argv{const_cast<char*>(QUIBROLL_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(120);
      const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(input, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execv(QUIBROLL_BINARY, argv.data());
      ::_exit(121);
    }
  }
  ~ProgramChild() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  pid_t pid() const { return pid_; }

  // The exit status; -1 when a signal ended it, or when it was still
  // running after kLongestRun (then it is killed).
  int status() {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the run was still going after " << kLongestRun.count() << " s";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string errors() const { return testing::readBytes(directory_ / "err.txt"); }
  std::string output() const { return testing::readBytes(directory_ / "out.txt"); }

 private:
  fs::path directory_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

class GivenPaths : public ::testing::Test {
 protected:
  GivenPaths() : directory(testing::TestMachine::freshDirectory()) {
    testing::writeBytes(directory / "course.txt", "# quibroll 1.0.0\nat 12\nkey G\n");
    if (::mkfifo((directory / "pipe").c_str(), 0644) != 0) ADD_FAILURE() << "no named pipe";
    fs::create_directories(directory / "folder");
    nothing = ::open("/dev/null", O_RDONLY);
  }
  ~GivenPaths() override {
    ::close(nothing);
    fs::remove_all(directory);
  }

  fs::path directory;
  int nothing = -1;
};

// Each of the things that are not files, for each option that names one.
TEST_F(GivenPaths, WhatIsNoFileIsRefusedAtOnceInOneLine) {
  const struct {
    const char* kind;
    std::string path;
    const char* says;
  } kinds[] = {
      {"a named pipe", "pipe", "it is a named pipe, not a file"},
      {"a device", "/dev/null", "it is a device, not a file"},
      {"a folder", "folder", "it is a folder, not a file"},
  };
  const struct {
    const char* option;
    std::vector<std::string> before;  // the arguments before the path
    std::vector<std::string> after;   // and after it
  } options[] = {
      {"--verify", {"--verify"}, {"--json"}},
      {"--replay", {"--replay"}, {}},
      {"--script", {"--headless", "--script"}, {}},
      {"--record", {"--no-resume", "--record"}, {}},
      {"--solve", {"--solve"}, {"--holes", "1", "--seconds", "1"}},
      {"--wav", {"--headless", "--script", "course.txt", "--wav"}, {}},
  };
  for (const auto& option : options) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(option.option) + " " + kind.kind);
      std::vector<std::string> arguments = option.before;
      arguments.push_back(kind.path);
      arguments.insert(arguments.end(), option.after.begin(), option.after.end());
      ProgramChild run(directory, arguments, nothing);
      EXPECT_EQ(run.status(), 2);
      EXPECT_EQ(run.errors(), "quibroll: " + std::string(option.option) + " " + kind.path + ": " + kind.says + "\n");
      EXPECT_EQ(run.output(), "");
    }
  }
  // Nothing was made in their place.
  EXPECT_TRUE(fs::is_fifo(directory / "pipe"));
  EXPECT_TRUE(fs::is_empty(directory / "folder"));
}

// The program's own reading and writing of those files, as they would meet
// one put there after the program looked: each refuses it without waiting.
TEST_F(GivenPaths, TheFilesAreOpenedOnlyWhileTheyAreFiles) {
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> call;
  } calls[] = {
      {"read", [](const std::string& path) { return readGivenFile(path, 100).error; }},
      {"write", [](const std::string& path) { return writeGivenFile(path, "x\n").value_or("written"); }},
      {"open to write",
       [](const std::string& path) {
         std::string why;
         if (std::FILE* out = openGivenFileToWrite(path, why)) std::fclose(out);
         return why;
       }},
  };
  const struct {
    std::string path;
    const char* says;
  } kinds[] = {
      {(directory / "pipe").string(), "it is a named pipe, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {(directory / "folder").string(), "it is a folder, not a file"},
  };
  for (const auto& call : calls) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(call.what) + " " + kind.path);
      testing::reliability::ChildLimits limits;
      limits.seconds = static_cast<unsigned>(kLongestRun.count());
      const testing::reliability::ChildOutcome outcome =
          testing::reliability::inChild([&] { throw FatalError(call.call(kind.path)); }, limits);
      EXPECT_EQ(outcome.signal, 0) << "it waited";
      EXPECT_NE(outcome.message.find(kind.says), std::string::npos) << outcome.message;
    }
  }
  // A file is read and written as ever.
  const std::string file = (directory / "file.txt").string();
  EXPECT_EQ(writeGivenFile(file, "some bytes\n"), std::nullopt);
  EXPECT_EQ(readGivenFile(file, 100).bytes, "some bytes\n");
  EXPECT_EQ(readGivenFile((directory / "missing").string(), 100).error,
            (directory / "missing").string() + ": cannot be read: No such file or directory");
}

// --resume reads the mark that names the unfinished course's recording,
// and that recording, in the data folder's recordings/: whichever of them
// is no file, there is no course to resume, and the program says so at once.
TEST_F(GivenPaths, ResumeRefusesAMarkOrARecordingThatIsNoFile) {
  const fs::path recordings = directory / "data" / "recordings";
  const std::string name = "2026-12-24-093015.txt";
  const struct {
    const char* what;
    std::function<void()> setUp;
  } cases[] = {
      {"the mark a named pipe", [&] { ::mkfifo((recordings / "unfinished").c_str(), 0644); }},
      {"the mark a folder", [&] { fs::create_directories(recordings / "unfinished"); }},
      {"the recording a named pipe",
       [&] {
         testing::writeBytes(recordings / "unfinished", name + "\n");
         ::mkfifo((recordings / name).c_str(), 0644);
       }},
      {"the recording a folder",
       [&] {
         testing::writeBytes(recordings / "unfinished", name + "\n");
         fs::create_directories(recordings / name);
       }},
      {"the folder a named pipe",
       [&] {
         fs::remove_all(recordings);
         ::mkfifo(recordings.c_str(), 0644);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(directory / "data");
    fs::create_directories(recordings);
    c.setUp();
    ProgramChild run(directory, {"--resume", "--data-dir", "data"}, nothing);
    EXPECT_NE(run.status(), 0);
    const std::string errors = run.errors();
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_NE(errors.find("resume"), std::string::npos) << errors;
  }
}

// --verify - waits for its recording on the standard input; a stop signal
// ends that wait with the signal's status.
TEST_F(GivenPaths, AStopSignalEndsTheWaitForTheStandardInput) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ProgramChild run(directory, {"--verify", "-", "--json"}, ends[0]);
    ::close(ends[0]);
    // The first line of a recording, read once the program listens for
    // stop signals: when the pipe is empty again, it waits for the rest.
    const std::string header = "# quibroll 1.0.0\n";
    ASSERT_EQ(::write(ends[1], header.data(), header.size()), static_cast<ssize_t>(header.size()));
    int unread = 1;
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    while (::ioctl(ends[1], FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(unread, 0) << "the program never read its input";
    ::kill(run.pid(), signal);
    EXPECT_EQ(run.status(), 128 + signal);
    EXPECT_EQ(run.output(), "");
    ::close(ends[1]);
  }
}

}  // namespace
}  // namespace quib
