#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "host/screen_picture.h"

namespace quib {

// "quibroll-YYYYMMDD-HHMMSS.png" for a local time; the n-th screenshot of the
// same second (n from 2) gets "-n" before the ".png", so none is overwritten.
std::string screenshotName(const std::tm& local, int n = 1);

// Saves the picture as a PNG file named for the local time `when`, in
// `folder`, and returns its path. Throws FatalError when it cannot be written.
std::filesystem::path saveScreenshot(const std::filesystem::path& folder, const Picture& picture, std::time_t when);

}  // namespace quib
