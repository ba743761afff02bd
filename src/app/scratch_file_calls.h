#pragma once

#include "host/file_calls.h"

namespace quib {

// The data files' calls for a folder that is thrown away when the run ends
// (a verification's scratch folder): every call goes through as made, but a
// file is never forced to the disk. A sync there would only wait for the disk
// to keep bytes that are deleted moments later, and it is most of the time a
// replay waits for anything.
class ScratchFileCalls final : public FileCalls {
 public:
  explicit ScratchFileCalls(FileCalls& calls = systemFileCalls()) : calls_(calls) {}

  int open(const char* path, int flags, mode_t mode) override { return calls_.open(path, flags, mode); }
  ssize_t read(int fd, void* buffer, std::size_t size) override { return calls_.read(fd, buffer, size); }
  ssize_t write(int fd, const void* bytes, std::size_t size) override { return calls_.write(fd, bytes, size); }
  // Done, as far as anyone can tell before the folder goes.
  int fsync(int /*fd*/) override { return 0; }
  int fstat(int fd, struct stat* info) override { return calls_.fstat(fd, info); }
  int stat(const char* path, struct stat* info) override { return calls_.stat(path, info); }
  int lstat(const char* path, struct stat* info) override { return calls_.lstat(path, info); }
  int close(int fd) override { return calls_.close(fd); }
  int rename(const char* from, const char* to) override { return calls_.rename(from, to); }
  int unlink(const char* path) override { return calls_.unlink(path); }
  int flock(int fd, int operation) override { return calls_.flock(fd, operation); }
  std::vector<std::string> folderNames(const char* path) override { return calls_.folderNames(path); }
  std::int64_t secondsNow() override { return calls_.secondsNow(); }
  void pause() override { calls_.pause(); }

 private:
  FileCalls& calls_;
};

}  // namespace quib
