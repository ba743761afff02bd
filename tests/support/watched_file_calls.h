#pragma once

// The data files' system calls, made for real, each one seen as it is made:
// a test reads the calls in their order, or stops the process before one.
#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/file_calls.h"

namespace quib::testing {

class WatchedFileCalls : public FileCalls {
 public:
  struct Call {
    std::string what;  // "open", "write", "fsync", "rename", ...
    std::string file;  // the name in the folder ("." for the folder itself); for rename "FROM>TO"
    int flags = 0;     // open's flags
    bool operator==(const Call&) const = default;
  };

  explicit WatchedFileCalls(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Called before each call is made.
  std::function<void(const Call&)> before;
  std::vector<Call> calls;
  // The wall clock the files see; none: the system's.
  std::function<std::int64_t()> clock;

  int open(const char* path, int flags, mode_t mode) override {
    see({"open", nameOf(path), flags});
    const int fd = system().open(path, flags, mode);
    if (fd >= 0) opened_[fd] = nameOf(path);
    return fd;
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    see({"read", opened_[fd]});
    return system().read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* bytes, std::size_t size) override {
    see({"write", opened_[fd]});
    return system().write(fd, bytes, size);
  }
  int fsync(int fd) override {
    see({"fsync", opened_[fd]});
    return system().fsync(fd);
  }
  int fstat(int fd, struct stat* info) override {
    see({"fstat", opened_[fd]});
    return system().fstat(fd, info);
  }
  int stat(const char* path, struct stat* info) override {
    see({"stat", nameOf(path)});
    return system().stat(path, info);
  }
  int lstat(const char* path, struct stat* info) override {
    see({"lstat", nameOf(path)});
    return system().lstat(path, info);
  }
  int close(int fd) override {
    see({"close", opened_[fd]});
    opened_.erase(fd);
    return system().close(fd);
  }
  int rename(const char* from, const char* to) override {
    see({"rename", nameOf(from) + ">" + nameOf(to)});
    return system().rename(from, to);
  }
  int unlink(const char* path) override {
    see({"unlink", nameOf(path)});
    return system().unlink(path);
  }
  int flock(int fd, int operation) override {
    see({"flock", opened_[fd], operation});
    return system().flock(fd, operation);
  }
  std::vector<std::string> folderNames(const char* path) override {
    see({"list", nameOf(path)});
    return system().folderNames(path);
  }
  std::int64_t secondsNow() override { return clock ? clock() : system().secondsNow(); }
  void pause() override {
    see({"pause", ""});
    system().pause();
  }

 private:
  static FileCalls& system() { return systemFileCalls(); }
  std::string nameOf(const std::filesystem::path& path) const {
    if (path == folder_) return ".";
    if (path.parent_path() == folder_) return path.filename().string();
    return path.string();
  }
  void see(const Call& call) {
    if (before) before(call);
    calls.push_back(call);
  }

  std::filesystem::path folder_;
  std::map<int, std::string> opened_;
};

}  // namespace quib::testing
