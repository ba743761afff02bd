#include "app/given_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/stop_signals.h"
#include "host/file_calls.h"

namespace quib {

namespace {

std::string notAFileText(mode_t type) {
  const char* thing = "something other than a file";
  if (S_ISDIR(type)) thing = "a folder";
  if (S_ISFIFO(type)) thing = "a named pipe";
  if (S_ISCHR(type) || S_ISBLK(type)) thing = "a device";
  if (S_ISSOCK(type)) thing = "a socket";
  return std::string("it is ") + thing + ", not a file";
}

// A failed opening names what stands there when it is no file (a named pipe
// that no one reads fails to open for writing without waiting).
std::string openingFailure(const std::filesystem::path& file, int error) {
  if (std::optional<std::string> why = notAFile(file)) return *why;
  return std::strerror(error);
}

// Opens the file with `flags` only while it is one: it is looked at first,
// so that what is not a file is not even opened, then opened without waiting,
// and looked at again in case it was put there meanwhile. -1 and `why` when not.
int openFile(const std::filesystem::path& file, int flags, std::string& why) {
  if (std::optional<std::string> problem = notAFile(file)) {
    why = *problem;
    return -1;
  }
  const int fd = ::open(systemName(file).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = openingFailure(file, errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    why = notAFileText(info.st_mode);
    ::close(fd);
    return -1;
  }
  // A file never makes a reader or a writer wait; the stream that takes the
  // descriptor over expects a plain one.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads to the end or past `largest`; why it failed, when it did.
std::optional<std::string> readAll(int fd, std::size_t largest, bool mayWait, std::string& bytes) {
  char buffer[65536];
  while (bytes.size() <= largest) {
    if (mayWait) waitToRead(fd);
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::string(std::strerror(errno));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> notAFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(systemName(path).c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  return notAFileText(info.st_mode);
}

FileBytes readGivenFile(const std::string& file, std::size_t largest) {
  const auto failed = [&](const std::string& why) {
    return FileBytes{std::nullopt, file + ": cannot be read: " + why};
  };
  std::string bytes;
  if (file == "-") {
    // A pipe or a terminal: what comes, as it comes.
    if (std::optional<std::string> why = readAll(STDIN_FILENO, largest, true, bytes)) return failed(*why);
    return FileBytes{std::move(bytes), ""};
  }
  std::string why;
  const int fd = openFile(file, O_RDONLY, why);
  if (fd < 0) return failed(why);
  const std::optional<std::string> error = readAll(fd, largest, false, bytes);
  ::close(fd);
  if (error) return failed(*error);
  return FileBytes{std::move(bytes), ""};
}

std::FILE* openGivenFileToWrite(const std::filesystem::path& file, std::string& why) {
  const int fd = openFile(file, O_WRONLY | O_CREAT | O_TRUNC, why);
  if (fd < 0) return nullptr;
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return out;
}

std::optional<std::string> writeGivenFile(const std::filesystem::path& file, std::string_view bytes) {
  std::string why;
  const int fd = openFile(file, O_WRONLY | O_CREAT | O_TRUNC, why);
  if (fd < 0) return why;
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return why;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  if (::close(fd) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

}  // namespace quib
