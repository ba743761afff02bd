/*
 * Makes a uniquely named temporary folder and deletes it with its contents on destruction.
 */
#include "app/fresh_folder.h"

#include <unistd.h>

#include <string>

#include "host/errors.h"

namespace quib {

FreshFolder::FreshFolder() {
  // mkdtemp writes the final name over the X's, so the string must be modifiable.
  std::string pattern = (std::filesystem::temp_directory_path() / "quibroll-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw FatalError("quibroll: cannot make a temporary folder in " + std::filesystem::temp_directory_path().string());
  }
  path_ = pattern;
}

FreshFolder::~FreshFolder() {
  // Errors are dropped because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quib
