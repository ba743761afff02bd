/*
 * Chooses the folder for the player's files on Windows: one already named wins, then the program's
 * own folder if the marker file lies there, then one under APPDATA.
 */
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/players_folder.h"

namespace quib {

namespace {

constexpr const wchar_t* kPortableMarker = L"portable.txt";

std::filesystem::path programFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    // A name that does not fit fills the whole buffer, so only a smaller length proves it
    // complete; otherwise the buffer doubles, from 260 to 520 and on.
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

CommandLine withPlayersFolder(CommandLine options) {
  if (options.dataDirectory || options.demo) return options;
  const std::filesystem::path beside = programFolder();
  std::error_code error;
  if (std::filesystem::is_regular_file(beside / kPortableMarker, error)) {
    options.dataDirectory = beside;
  } else if (const wchar_t* roaming = _wgetenv(L"APPDATA"); roaming != nullptr && *roaming != L'\0') {
    options.dataDirectory = std::filesystem::path(roaming) / L"QuibRoll";
  }
  return options;
}

}  // namespace quib
