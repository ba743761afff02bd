#pragma once

#include <string>

namespace quib {

// The other games on the data folder that cannot see its locks: the
// browser's other tabs, each playing on its own copy of the folder over the
// one copy they all keep. A game takes the folder's turn once it holds a
// lock and gives it back before the lock goes.
class FolderTurns {
 public:
  virtual ~FolderTurns() = default;
  // Waits until no other game has its turn at `folder`, then brings in the
  // file `reread` (the one the game reads under the lock) as the shared copy
  // holds it now.
  virtual void take(const std::string& folder, const std::string& reread) = 0;
  // Keeps what the game wrote in the shared copy, then lets the next game
  // have its turn.
  virtual void give(const std::string& folder) = 0;
};

}  // namespace quib
