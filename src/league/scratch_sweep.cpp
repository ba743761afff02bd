/*
 * Clears one folder of stale verification directories, choosing by name, kind and last write time;
 * one whose time cannot be read stays.
 */
#include "league/scratch_sweep.h"

namespace quib::league {

int sweepScratch(const std::filesystem::path& root, std::chrono::seconds olderThan) {
  std::error_code error;
  const auto before = std::filesystem::file_time_type::clock::now() - olderThan;
  int removed = 0;
  for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The prefix takes 7 characters, so a length of 13 leaves exactly six for the suffix.
    if (!name.starts_with("verify-") || name.size() != 13 || !it->is_directory(error)) continue;
    const auto touched = std::filesystem::last_write_time(it->path(), error);
    if (error || touched > before) {
      error.clear();
      continue;
    }
    if (std::filesystem::remove_all(it->path(), error) > 0) ++removed;
    error.clear();
  }
  return removed;
}

}  // namespace quib::league
