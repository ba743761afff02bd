#include "app/data_file_images.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/data_files.h"
#include "host/errors.h"

namespace quib {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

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
      const File in(std::fopen(path.c_str(), "rb"), &std::fclose);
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
      if (std::ferror(in.get())) fail("read", path, errno);
      image.bytes = std::move(bytes);
    }
    files.push_back(std::move(image));
  }
  return files;
}

void layDownDataFiles(const std::filesystem::path& folder, const std::vector<DataFileImage>& files) {
  DataFiles disk(folder);
  for (const DataFileImage& file : files) {
    if (!file.bytes) {
      const std::filesystem::path path = folder / file.name;
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("remove", path, errno);
      continue;
    }
    // Written as the game writes its files: never through a link, never into
    // a temporary file that another game writes too.
    disk.OPENFILE(file.name, DataFiles::Mode::Output);
    disk.WRITEITEM(*file.bytes);
    disk.CLOSEFILE();
  }
}

}  // namespace quib
