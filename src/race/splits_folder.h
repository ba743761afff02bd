#pragma once

#include <filesystem>

#include "race/splits_table.h"

namespace quib {

// The player's splits file in the data folder, written as the game's own
// files are (a temporary file, synced, renamed over the old one) and only
// under the folder's splits lock. Every failure is a FatalError naming the
// file; a damaged file is one too, and is never written over.
class SplitsFolder {
 public:
  explicit SplitsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The bests as the file holds them: none when there is no file.
  SplitsTable read() const;

  // Under the lock, the file is read, `bests` are taken in and the file is
  // written when they changed it; so two games on one folder keep each
  // other's bests. Gives the bests as the file held them before.
  SplitsTable takeIn(const SplitsTable& bests) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace quib
