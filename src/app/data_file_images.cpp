/*
 * Carries the game's data files from a folder into memory and back. Taking them gives one entry
 * for each known name, with no bytes for a file that was not found, and laying them down turns
 * such an entry into a removal. The files are laid down one after another, so a failure part of
 * the way leaves the earlier ones already changed.
 */
#include "app/data_file_images.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/errors.h"
#include "host/file_calls.h"

namespace quib {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The error number is passed in because clean-up calls made before the throw can change errno.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file, int error) {
  throw FatalError("quibroll: cannot " + what + " " + file.string() + ": " + std::strerror(error));
}

}  // namespace

std::vector<DataFileImage> takeDataFiles(const std::filesystem::path& folder) {
  std::vector<DataFileImage> files;
  for (const std::string_view name : kDataFileNames) {
    DataFileImage image{std::string(name), std::nullopt, 0};
    const std::filesystem::path path = folder / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
      const File in(std::fopen(systemName(path).c_str(), "rb"), &std::fclose);
      if (!in) fail("read", path, errno);
      std::string bytes;
      char buffer[4096];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        bytes.append(buffer, got);
        // A file too large for a recording is one the game never wrote.
        if (bytes.size() > kLargestDataFile) {
          throw FatalError("quibroll: " + path.string() + " is too large to record (more than " +
                           std::to_string(kLargestDataFile) + " bytes)");
        }
      }
      // fread gives 0 both at the end and on an error; only ferror tells them apart.
      if (std::ferror(in.get())) fail("read", path, errno);
      // An empty file gets an empty string, not none, so it is laid down again as an empty file
      // and not removed.
      image.bytes = std::move(bytes);
    }
    files.push_back(std::move(image));
  }
  return files;
}

void layDownDataFiles(const std::filesystem::path& folder, const std::vector<DataFileImage>& files) {
  FileCalls& calls = systemFileCalls();
  for (const DataFileImage& file : files) {
    const std::filesystem::path path = folder / file.name;
    if (!file.bytes) {
      // A file that is already gone is what was wanted, so ENOENT is no failure.
      if (calls.unlink(systemName(path).c_str()) != 0 && errno != ENOENT) fail("remove", path, errno);
      continue;
    }
    // A temporary file of this run's own, made here and never through a link
    // that someone left at its name; not synced, as a lay-down is done again
    // from the recording whenever it is lost.
    std::filesystem::path temporary = path;
    // It lies in the same folder because rename cannot cross file systems.
    temporary += ".new-" + std::to_string(::getpid());
    // The result can be ignored: if something still stands at the name, O_EXCL makes the opening
    // fail.
    calls.unlink(systemName(temporary).c_str());
    const int fd =
        calls.open(systemName(temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail("write", temporary, errno);
    std::string_view bytes = *file.bytes;
    while (!bytes.empty()) {
      // A write may take only part: of 300 bytes with 100 taken, the loop goes on with the other
      // 200.
      const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int error = errno;
        calls.close(fd);
        calls.unlink(systemName(temporary).c_str());
        fail("write", temporary, error);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The rename comes only after a close that succeeded, as some write errors show up only there;
    // until then the old file stands untouched.
    if (calls.close(fd) != 0 || calls.rename(systemName(temporary).c_str(), systemName(path).c_str()) != 0) {
      const int error = errno;
      calls.unlink(systemName(temporary).c_str());
      fail("write", path, error);
    }
  }
}

}  // namespace quib
