#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/game_files.h"

namespace quib::testing {

// What stands at each name of a folder: a file's bytes, or what else it is
// (a link, with the name it points to, a pipe, a folder, a file nobody may
// read). With `below`, the names in its folders too (not through its links),
// as paths relative to it.
inline std::map<std::string, std::string> whatIsIn(const std::filesystem::path& folder, bool below = false) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  const auto look = [&](const fs::directory_entry& entry) {
    const std::string name = entry.path().lexically_relative(folder).string();
    const fs::file_status status = fs::symlink_status(entry.path());
    if (fs::is_symlink(status)) {
      found[name] = "<link to " + fs::read_symlink(entry.path()).filename().string() + ">";
    } else if (fs::is_fifo(status)) {
      found[name] = "<pipe>";
    } else if (fs::is_directory(status)) {
      found[name] = "<directory>";
    } else if ((status.permissions() & fs::perms::owner_read) == fs::perms::none) {
      found[name] = "<unreadable>";
    } else {
      found[name] = readBytes(entry.path());
    }
  };
  if (below) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) look(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder)) look(entry);
  }
  return found;
}

}  // namespace quib::testing
