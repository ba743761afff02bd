#pragma once

#include <filesystem>
#include <string>

namespace quib {

// A folder of its own for one replay, made under $TMPDIR (else /tmp) and
// removed with everything in it. Throws FatalError when it cannot be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quib
