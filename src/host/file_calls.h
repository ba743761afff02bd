#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quib {

// The system calls through which the data files reach the disk, one for one,
// each giving what the call gives and leaving errno as the call left it.
// The game uses the system's own; a test passes in one that watches each
// call as it is made, or stops the process before it.
class FileCalls {
 public:
  virtual ~FileCalls() = default;

  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* bytes, std::size_t size) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, struct stat* info) = 0;
  virtual int stat(const char* path, struct stat* info) = 0;
  virtual int lstat(const char* path, struct stat* info) = 0;
  virtual int close(int fd) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int flock(int fd, int operation) = 0;
  // The names in a folder, or an empty list when it cannot be read.
  virtual std::vector<std::string> folderNames(const char* path) = 0;
  // The wall clock in seconds, as the file system dates its files.
  virtual std::int64_t secondsNow() = 0;
  // A short real wait while another game holds a lock.
  virtual void pause() = 0;
};

// The system's own calls.
FileCalls& systemFileCalls();

// A path as the file calls and the C library take it: its own bytes on
// POSIX systems, UTF-8 on Windows (where a path holds UTF-16).
std::string systemName(const std::filesystem::path& path);

}  // namespace quib
