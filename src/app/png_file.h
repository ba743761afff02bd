#pragma once

#include <filesystem>

#include "host/screen_picture.h"

namespace quib {

// Writes the picture as an 8-bit RGB PNG file. Throws FatalError naming the
// file when it cannot be written.
void writePng(const std::filesystem::path& path, const Picture& picture);

}  // namespace quib
