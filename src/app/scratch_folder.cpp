/*
 * Makes a uniquely named folder on construction and deletes its whole tree on destruction.
 */
#include "app/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "host/errors.h"

namespace quib {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw FatalError("quibroll: cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Takes the removal's failure, which would otherwise throw out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace quib
