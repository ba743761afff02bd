// The data files' calls on Windows: names in UTF-16 at every call, files
// opened so that another game may read, replace or delete them meanwhile
// (as on other systems), a replacement by MoveFileExW that reaches the disk
// before it returns, and the lock by LockFileEx.
#include <fcntl.h>
#include <io.h>
#include <sys/file.h>
#include <windows.h>

#include <cerrno>
#include <ctime>

#include "host/file_calls.h"
#include "host/windows/wide_names.h"

namespace quib {

namespace {

// -1 with errno set from GetLastError.
int failed() {
  errno = errnoFromWindows(GetLastError());
  return -1;
}

std::int64_t secondsFrom(const FILETIME& time) {
  // 100 ns steps since 1601, to seconds since 1970.
  const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10'000'000) - 11'644'473'600LL;
}

int describe(const char* path, struct stat* info, bool followLinks) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wideName(path).c_str(), GetFileExInfoStandard, &data)) return failed();
  *info = {};
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !followLinks) {
    info->st_mode = 0;  // a link: neither a file nor a folder
  } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->st_mode = S_IFDIR | 0755;
  } else {
    info->st_mode = S_IFREG | 0644;
  }
  info->st_size = static_cast<decltype(info->st_size)>(data.nFileSizeLow);
  info->st_mtime = static_cast<decltype(info->st_mtime)>(secondsFrom(data.ftLastWriteTime));
  return 0;
}

constexpr int kReplaceAttempts = 400;  // 5 ms apart

class SystemFileCalls final : public FileCalls {
 public:
  int open(const char* path, int flags, mode_t /*mode*/) override {
    DWORD access = GENERIC_READ;
    if ((flags & O_ACCMODE) == O_WRONLY) access = GENERIC_WRITE;
    if ((flags & O_ACCMODE) == O_RDWR) access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0) disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : OPEN_ALWAYS;
    if ((flags & O_TRUNC) != 0) disposition = (flags & O_CREAT) != 0 ? CREATE_ALWAYS : TRUNCATE_EXISTING;
    // A folder opens by its handle's backup semantics, so that the sync
    // after a rename is asked for as elsewhere; Windows may refuse it, and
    // the rename has reached the disk by MOVEFILE_WRITE_THROUGH anyway.
    const DWORD attributes = (flags & O_DIRECTORY) != 0 ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    HANDLE file = CreateFileW(wideName(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, disposition, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failed();
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), (flags & O_ACCMODE) == O_RDONLY ? _O_RDONLY : 0);
    if (fd < 0) {
      CloseHandle(file);
      errno = EMFILE;
      return -1;
    }
    _setmode(fd, _O_BINARY);
    return fd;
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    return _read(fd, buffer, static_cast<unsigned>(size));
  }
  ssize_t write(int fd, const void* bytes, std::size_t size) override {
    return _write(fd, bytes, static_cast<unsigned>(size));
  }
  int fsync(int fd) override { return _commit(fd); }
  int fstat(int fd, struct stat* info) override {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &data)) return failed();
    *info = {};
    info->st_mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? S_IFDIR | 0755 : S_IFREG | 0644;
    info->st_size = static_cast<decltype(info->st_size)>(data.nFileSizeLow);
    info->st_mtime = static_cast<decltype(info->st_mtime)>(secondsFrom(data.ftLastWriteTime));
    return 0;
  }
  int stat(const char* path, struct stat* info) override { return describe(path, info, true); }
  int lstat(const char* path, struct stat* info) override { return describe(path, info, false); }
  int close(int fd) override { return _close(fd); }
  // Windows replaces no file that is open, even one opened to be deleted
  // meanwhile: while another game reads the old file (a moment: it reads it
  // whole and closes it), or a virus scanner looks into it, the replacement
  // is tried again, for up to two seconds.
  int rename(const char* from, const char* to) override {
    const std::wstring source = wideName(from);
    const std::wstring target = wideName(to);
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
      if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
      error = GetLastError();
      // Windows refuses to replace a folder as it refuses a file it may not
      // write; the player is told which it is, as elsewhere.
      const DWORD there = GetFileAttributesW(target.c_str());
      if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return -1;
      }
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
      Sleep(5);
    }
    errno = errnoFromWindows(error);
    return -1;
  }
  int unlink(const char* path) override { return DeleteFileW(wideName(path).c_str()) ? 0 : failed(); }
  int flock(int fd, int operation) override {
    auto* file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED whole{};
    if ((operation & LOCK_UN) != 0) return UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : failed();
    DWORD how = (operation & LOCK_EX) != 0 ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if ((operation & LOCK_NB) != 0) how |= LOCKFILE_FAIL_IMMEDIATELY;
    return LockFileEx(file, how, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : failed();
  }

  std::vector<std::string> folderNames(const char* path) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wideName(path) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(utf8Name(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  std::int64_t secondsNow() override { return static_cast<std::int64_t>(std::time(nullptr)); }

  void pause() override { Sleep(5); }
};

}  // namespace

FileCalls& systemFileCalls() {
  static SystemFileCalls calls;
  return calls;
}

std::string systemName(const std::filesystem::path& path) { return utf8Name(path.native()); }

}  // namespace quib
