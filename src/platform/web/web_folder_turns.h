#pragma once

#include "host/folder_turns.h"

namespace quib {

// The tabs' turns at a data folder kept in IndexedDB (web/folder.js): a Web
// Lock of the folder's, the guarded file read anew from IndexedDB, and the
// folder saved before the lock goes. Without Web Locks (an old browser) the
// file is still read anew, but nothing makes two tabs wait for each other.
class WebFolderTurns final : public FolderTurns {
 public:
  void take(const std::string& folder, const std::string& reread) override;
  void give(const std::string& folder) override;
};

}  // namespace quib
