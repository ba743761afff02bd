// The names and files of the window's F12 screenshots.
#include "platform/sdl/screenshot.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/local_moment.h"

namespace quib {
namespace {

TEST(Screenshots, AreNamedForTheLocalTimeAndNeverOverwritten) {
  std::tm local = testing::localCalendar(2024, 3, 1, 9, 5, 2);
  EXPECT_EQ(screenshotName(local), "quibroll-20240301-090502.png");
  EXPECT_EQ(screenshotName(local, 3), "quibroll-20240301-090502-3.png");

  // The process id keeps test runs going on side by side out of each other's folder. Clearing it
  // first matters too: a picture left by an earlier process with the same id would make the first
  // save take a numbered name.
  const auto folder = std::filesystem::temp_directory_path() / ("quibroll-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Picture picture{2, 1, {255, 0, 0, 0, 0, 255}};
  // Both saves are given this one moment, so the second meets a name already taken and has to move
  // on to the suffix -2.
  const std::time_t when = std::mktime(&local);
  const auto first = saveScreenshot(folder, picture, when);
  const auto second = saveScreenshot(folder, picture, when);
  EXPECT_EQ(first.filename(), "quibroll-20240301-090502.png");
  EXPECT_EQ(second.filename(), "quibroll-20240301-090502-2.png");
  EXPECT_TRUE(std::filesystem::is_regular_file(first));
  EXPECT_TRUE(std::filesystem::is_regular_file(second));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quib
