// A scratch folder on Windows: a fresh folder in the user's temporary
// folder (%TMP%), made by CreateDirectoryW, which fails when the name is taken.
#include <windows.h>

#include <cstring>
#include <random>

#include "app/scratch_folder.h"
#include "host/errors.h"
#include "host/windows/wide_names.h"

namespace quib {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  std::random_device seed;
  std::mt19937 draw{seed() ^ GetCurrentProcessId()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder =
        std::wstring(base, length) + wideName(prefix) + L"-" + std::to_wstring(draw() % 1'000'000'000);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      path_ = std::filesystem::path(folder);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  const int error = errnoFromWindows(GetLastError());
  throw FatalError("quibroll: cannot make a scratch folder in " + utf8Name(std::wstring(base, length)) + ": " +
                   std::strerror(error));
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace quib
