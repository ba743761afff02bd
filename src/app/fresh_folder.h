#pragma once

#include <filesystem>

namespace quib {

// A new, empty folder under the system's temporary folder, removed with
// everything in it when this object goes.
class FreshFolder {
 public:
  FreshFolder();
  ~FreshFolder();
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quib
