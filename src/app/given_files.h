#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

// The files the command line names (--verify, --replay, --script, --record,
// --solve, --wav) are read or written only while they are files. A named
// pipe would hold the program up until something opened its other end, a
// device may do something when it is opened, and a folder is no file: each
// is refused at once, and nothing is opened in a way that could wait.

// Why `path` cannot be taken for a file: "it is a named pipe, not a file".
// None for a file, and for nothing at all (making or opening it then says
// what is wrong).
std::optional<std::string> notAFile(const std::filesystem::path& path);

// The bytes of a file, or of the standard input for "-": at most one more
// than `largest`, so that a caller can tell a file that is too large. A wait
// for the standard input ends at a stop signal (RunEnded). The error names
// the file and what went wrong.
struct FileBytes {
  std::optional<std::string> bytes;
  std::string error;
};
FileBytes readGivenFile(const std::string& file, std::size_t largest);

// The file opened for writing: made when missing, emptied when there.
// Nullptr, with `why` in plain words, when it cannot be, or is no file.
std::FILE* openGivenFileToWrite(const std::filesystem::path& file, std::string& why);

// Writes `bytes` as the whole of the file; why it failed, when it did.
std::optional<std::string> writeGivenFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace quib
