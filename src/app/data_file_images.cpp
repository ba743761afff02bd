#include "app/data_file_images.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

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
  for (const DataFileImage& file : files) {
    const std::filesystem::path path = folder / file.name;
    if (!file.bytes) {
      std::error_code error;
      std::filesystem::remove(path, error);
      if (error) fail("remove", path, error.value());
      continue;
    }
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
      const File out(std::fopen(temporary.c_str(), "wb"), &std::fclose);
      if (!out) fail("write", temporary, errno);
      if (std::fwrite(file.bytes->data(), 1, file.bytes->size(), out.get()) != file.bytes->size() ||
          std::fflush(out.get()) != 0) {
        fail("write", temporary, errno);
      }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) fail("write", path, error.value());
  }
}

}  // namespace quib
