// What MinGW's sys/stat.h lacks: Windows has no sockets or symbolic links
// among the file types its C library reports (a link is followed, or is
// something other than a file), and its mkdir takes no mode.
#pragma once
#include <direct.h>
#include_next <sys/stat.h>

#define S_ISLNK(mode) ((void)(mode), 0)
#define S_ISSOCK(mode) ((void)(mode), 0)

inline int lstat(const char* path, struct stat* info) { return stat(path, info); }
inline int mkdir(const char* path, mode_t /*mode*/) { return _mkdir(path); }
