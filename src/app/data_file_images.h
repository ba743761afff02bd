#pragma once

#include <filesystem>
#include <vector>

#include "app/script.h"

namespace quib {

// The game's four data files in a folder as they stand: each one's bytes, or
// none when it is missing. Throws FatalError when one exists but cannot be read.
std::vector<DataFileImage> takeDataFiles(const std::filesystem::path& folder);

// Lays the files down in the folder exactly: each given file with its bytes
// (written into a temporary file of its own beside it, never through a link,
// and renamed over the old one), each absent one removed.
// Files a recording does not name are left alone. Throws FatalError.
void layDownDataFiles(const std::filesystem::path& folder, const std::vector<DataFileImage>& files);

}  // namespace quib
