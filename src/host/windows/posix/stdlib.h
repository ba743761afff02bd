// mkdtemp, setenv and unsetenv for MinGW, as POSIX has them: the tests make
// their folders and set their variables this way on every system.
#pragma once
#include_next <stdlib.h>

#ifdef __cplusplus
#include <direct.h>
#include <errno.h>
#include <process.h>
#include <string.h>
#include <time.h>

// The six X's at the end of `pattern` become a name no folder has yet.
inline char* mkdtemp(char* pattern) {
  const size_t length = strlen(pattern);
  if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long draw = static_cast<unsigned long long>(time(nullptr)) ^
                            (static_cast<unsigned long long>(_getpid()) << 32) ^
                            reinterpret_cast<unsigned long long>(pattern);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    draw = draw * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned long long bits = draw >> 16;
    for (size_t i = length - 6; i < length; ++i, bits /= 36) pattern[i] = kLetters[bits % 36];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// _putenv takes "NAME=VALUE", and "NAME=" removes the variable.
inline int putNameAndValue(const char* name, const char* value) {
  char* entry = static_cast<char*>(malloc(strlen(name) + strlen(value) + 2));
  if (entry == nullptr) return -1;
  strcat(strcat(strcpy(entry, name), "="), value);
  const int put = _putenv(entry);
  free(entry);
  return put == 0 ? 0 : -1;
}

inline int setenv(const char* name, const char* value, int replace) {
  if (!replace && getenv(name) != nullptr) return 0;
  return putNameAndValue(name, value);
}

inline int unsetenv(const char* name) { return putNameAndValue(name, ""); }
#endif
