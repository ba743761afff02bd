#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/file_calls.h"
#include "host/file_messages.h"
#include "host/folder_turns.h"

namespace quib {

// The game's four small text files, in one data directory that several games
// may share. Lines end in CR LF; a number is written as "-" or a blank, its
// digits and one blank.
// A file opened for output or append is written to a temporary file of its
// own beside it (a fresh name, created exclusively, never through a link),
// synced, renamed over the old one when it is closed, and the directory is
// synced after the rename; so an interruption leaves the old file or the new
// one, never half of one, and two games never write into one temporary file.
// Nothing is opened in a way that can block: a name held by a named pipe, a
// device or a socket is not a file. No file is read past the size of the
// largest the game writes.
// Every failure ends the game with a FatalError naming the file (the wording
// is in file_messages.h).
class DataFiles {
 public:
  enum class Mode { Input, Output, Append };
  using Meaning = FileMeaning;

  // A file larger than this is damaged: the game writes none near it.
  static constexpr std::size_t kLargestFile = 4096;
  // A temporary file of the game's own older than this belongs to no write
  // still going on.
  static constexpr std::int64_t kLeftoverAgeSeconds = 600;

  explicit DataFiles(std::filesystem::path directory = ".", FileCalls& calls = systemFileCalls());
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  void describe(std::string_view name, Meaning meaning);

  // Called again and again while another game holds a lock the game waits
  // for; it may end the run (a stop signal) by throwing.
  void whileWaiting(std::function<void()> hook) { whileWaiting_ = std::move(hook); }

  // Games that share the folder without seeing its locks: every lock takes
  // their turn too (none: the locks are enough).
  void takeTurnsWith(FolderTurns* turns) { turns_ = turns; }

  bool FILEEXISTS(std::string_view name) const;
  void OPENFILE(std::string_view name, Mode mode);
  void WRITEITEM(std::string_view text);
  void WRITELINE(std::string_view text);
  void WRITEINTLINE(std::int16_t value);
  std::string READSTRING();
  std::int16_t READINT();
  bool ENDOFFILE() const;
  void CLOSEFILE();
  void DELETEFILE(std::string_view name);

  // READSTRING and READINT for a file that is read as far as it goes: no
  // value where the reading would have ended the game.
  std::optional<std::string> readStringIfAny();
  std::optional<std::int16_t> readIntIfAny();

  // True when a readable file of that name is there, false when nothing is
  // (a directory counting as nothing if `directoryIsNothing`). Anything else
  // there (a file that may not be read, a named pipe, a device, a socket)
  // ends the game with a message that says what is in the way, so that a
  // file is never taken for missing and written over.
  bool readableIfThere(std::string_view name, bool directoryIsNothing = false);

  // Copies a file whole; the copy is written as every file is, by way of a
  // temporary file renamed over the old copy.
  void copyFile(std::string_view from, std::string_view to);

  // Removes the temporary files that writes of these files left behind when
  // their game was stopped dead, once they are old enough to belong to no
  // write still going on. Nothing else is touched.
  void removeLeftovers(std::initializer_list<std::string_view> names);

  // An exclusive lock held from lock() until the Lock goes. The lock file
  // `name` is made when missing and never removed; a failure is told as one
  // to save `forFile`, the file that the lock guards. With the folder's
  // turns, the turn is taken once the lock is held (bringing `forFile` in
  // anew) and given back before the lock goes.
  class Lock {
   public:
    Lock(Lock&& other) noexcept
        : calls_(other.calls_),
          fd_(std::exchange(other.fd_, -1)),
          turns_(std::exchange(other.turns_, nullptr)),
          folder_(std::move(other.folder_)) {}
    Lock& operator=(Lock&&) = delete;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();

   private:
    friend class DataFiles;
    Lock(FileCalls& calls, int fd) : calls_(&calls), fd_(fd) {}
    FileCalls* calls_;
    int fd_;
    FolderTurns* turns_ = nullptr;  // the turn held with the lock, if any
    std::string folder_;
  };
  [[nodiscard]] Lock lock(std::string_view name, std::string_view forFile);

  // The number form of a written integer: " 85 ", " 0 ", "-1 ".
  static std::string numberForm(std::int16_t value);

 private:
  std::filesystem::path pathOf(std::string_view name) const;
  [[noreturn]] void fail(FileAction action, int error) const;
  [[noreturn]] void failInTheWay(FileAction action, mode_t type) const;
  [[noreturn]] void failReading() const;
  const Meaning* meaningOf(std::string_view name) const;
  // `seen`: what a stat of the path has just found, if one was made.
  int openToRead(const std::filesystem::path& path, const struct stat* seen = nullptr) const;
  void readOpenFile(int fd);
  void openTemporary();
  void abandonTemporary();
  bool writeAll(std::string_view bytes);
  void write(std::string_view bytes);
  void skipBlanksAndLineEnds();
  void consumeLineEnd();
  bool atEndOfField();

  std::filesystem::path directory_;
  FileCalls& calls_;
  std::function<void()> whileWaiting_;
  FolderTurns* turns_ = nullptr;
  std::string name_;  // the open file's name, empty while none is open
  Mode mode_ = Mode::Input;
  std::string input_;                   // the input file, read at open as far as kLargestFile
  bool cutShort_ = false;               // the input file holds more than kLargestFile
  std::size_t at_ = 0;                  // read position in input_
  std::optional<ReadProblem> problem_;  // why the last read gave nothing
  std::map<std::string, Meaning, std::less<>> meanings_;
  std::string pending_;  // what the open output file will hold
  std::filesystem::path temporary_;
  int outputFd_ = -1;
  unsigned temporaries_ = 0;  // temporary files made, for their names
};

}  // namespace quib
