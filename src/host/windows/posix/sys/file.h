// flock for MinGW: an exclusive lock of the whole file by LockFileEx
// (host/file_calls_windows.cpp), the one kind the game takes.
#pragma once

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
