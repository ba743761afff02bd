// quibroll.exe is a Windows program, not a console one, so that a player
// who starts it from the Start menu or the Explorer gets the window alone.
// Started from a console (cmd, PowerShell), it writes there, as
// quibroll-headless.exe does: --help, --verify and the messages of a run.
// What the caller redirected to a file or a pipe stays redirected.
#include <windows.h>

#include <cstdio>

namespace {

bool redirected(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

struct ParentConsole {
  ParentConsole() {
    const bool out = redirected(STD_OUTPUT_HANDLE);
    const bool err = redirected(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
};

// Before main, so that the first line the program writes goes there too.
const ParentConsole console;

}  // namespace
