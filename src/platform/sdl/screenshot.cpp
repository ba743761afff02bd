/*
 * Names screenshots by local time and writes them as PNG files under the first free name.
 */
#include "platform/sdl/screenshot.h"

#include <array>
#include <cstdio>

#include "app/png_file.h"

namespace quib {

std::string screenshotName(const std::tm& local, int n) {
  std::array<char, 64> name{};
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 0 give "199901".
  std::snprintf(name.data(), name.size(), "quibroll-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string text = name.data();
  if (n > 1) text += "-" + std::to_string(n);
  return text + ".png";
}

std::filesystem::path saveScreenshot(const std::filesystem::path& folder, const Picture& picture, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  std::filesystem::path file = folder / screenshotName(local);
  // Numbering starts at 2, because the plain name stands for the first.
  for (int n = 2; std::filesystem::exists(file); ++n) file = folder / screenshotName(local, n);
  writePng(file, picture);
  return file;
}

}  // namespace quib
