// The POSIX open flags and fcntl that MinGW's C library lacks. No file the
// game opens can block, be a terminal or be inherited by a program it
// starts (it starts none); the data files' own calls (host/file_calls) open
// through CreateFileW and ask for what these mean there.
#pragma once
#include_next <fcntl.h>

#define O_NONBLOCK 0
#define O_NOCTTY 0
#define O_CLOEXEC _O_NOINHERIT
#define O_NOFOLLOW 0
// Only the data files' calls open a folder, to sync it.
#define O_DIRECTORY 0x200000
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
#define FD_CLOEXEC 1

// Nothing to change on a descriptor: every one is already as the game wants it.
inline int fcntl(int /*fd*/, int /*command*/, int /*value*/ = 0) { return 0; }
