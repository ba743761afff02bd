#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

// The game's four small text files, in one data directory. Lines end in
// CR LF; a number is written as "-" or a blank, its digits and one blank.
// A file opened for output or append is written to a temporary file beside
// it and renamed over the old one when it is closed, so an interruption
// leaves the old file or the new one, never half of one.
// Every failure ends the game with a FatalError naming the file; for a file
// the game has described, the message also says what is wrong in the player's
// words and what the player can do.
class DataFiles {
 public:
  enum class Mode { Input, Output, Append };

  // What a file means to the player, and what the player can do when its
  // content is damaged: "QUIBSPED.DAT: the speed setting is empty; delete the
  // file to restore the default".
  struct Meaning {
    std::string what;    // "the speed setting"
    std::string remedy;  // "delete the file to restore the default"
  };

  // The points of a write at which the process may be stopped, in order.
  enum class WriteStep { Opened, Written, Synced, Closed, Renamed };
  using WriteWatcher = void (*)(WriteStep step);

  explicit DataFiles(std::filesystem::path directory = ".");
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  void describe(std::string_view name, Meaning meaning);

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

  // Copies a file whole; the copy is written as every file is, by way of a
  // temporary file renamed over the old copy.
  void copyFile(std::string_view from, std::string_view to);

  // For tests that stop the process in the middle of a write: the watcher is
  // called at each step of every write, in every DataFiles.
  static void watchWrites(WriteWatcher watcher);

  // The number form of a written integer: " 85 ", " 0 ", "-1 ".
  static std::string numberForm(std::int16_t value);

 private:
  std::filesystem::path pathOf(std::string_view name) const;
  enum class Problem { None, Empty, EndsEarly, NotANumber, OutOfRange };
  enum class Action { Open, Read, Write, Delete };
  [[noreturn]] void fail(Action action, int error) const;
  [[noreturn]] void failReading() const;
  const Meaning* meaningOf(std::string_view name) const;
  void write(std::string_view bytes);
  void skipBlanksAndLineEnds();
  void consumeLineEnd();
  bool atEndOfField();

  std::filesystem::path directory_;
  std::string name_;  // the open file's name, empty while none is open
  Mode mode_ = Mode::Input;
  std::string input_;                // the whole input file, read at open
  std::size_t at_ = 0;               // read position in input_
  Problem problem_ = Problem::None;  // why the last read gave nothing
  std::map<std::string, Meaning, std::less<>> meanings_;
  std::string pending_;  // what the open output file will hold
  std::filesystem::path temporary_;
  int outputFd_ = -1;
};

}  // namespace quib
