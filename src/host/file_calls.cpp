/*
 * Hands file operations straight to the POSIX calls through one shared object without state, so a
 * result and its errno reach the caller as the system left them.
 */
#include "host/file_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>

namespace quib {

namespace {

class SystemFileCalls final : public FileCalls {
 public:
  // The leading :: picks the C function; without it the name would find this member, which would
  // call itself without end.
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  ssize_t write(int fd, const void* bytes, std::size_t size) override { return ::write(fd, bytes, size); }
  int fsync(int fd) override { return ::fsync(fd); }
  int fstat(int fd, struct stat* info) override { return ::fstat(fd, info); }
  int stat(const char* path, struct stat* info) override { return ::stat(path, info); }
  int lstat(const char* path, struct stat* info) override { return ::lstat(path, info); }
  int close(int fd) override { return ::close(fd); }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
  int flock(int fd, int operation) override { return ::flock(fd, operation); }

  // Names come in readdir's order, unsorted, with "." and ".." among them.
  std::vector<std::string> folderNames(const char* path) override {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path);
    if (folder == nullptr) return names;
    while (const dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
    ::closedir(folder);
    return names;
  }

  std::int64_t secondsNow() override { return static_cast<std::int64_t>(std::time(nullptr)); }

  void pause() override {
    // 5,000,000 ns is 5 ms; a signal can end the sleep sooner.
    const timespec wait{0, 5'000'000};
    ::nanosleep(&wait, nullptr);
  }
};

}  // namespace

FileCalls& systemFileCalls() {
  // Built on the first call; later calls return the same object.
  static SystemFileCalls calls;
  return calls;
}

// On POSIX native() is already a narrow string, so its bytes are copied unconverted.
std::string systemName(const std::filesystem::path& path) { return path.native(); }

}  // namespace quib
