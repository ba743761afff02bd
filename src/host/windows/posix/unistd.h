// fsync and fdatasync for MinGW: _commit forces a file to the disk
// (FlushFileBuffers), its data and its size alike.
#pragma once
#include <io.h>
#include_next <unistd.h>

inline int fsync(int fd) { return _commit(fd); }
inline int fdatasync(int fd) { return _commit(fd); }
