#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quib {

// The game's four small text files, in one data directory. Lines end in
// CR LF; a number is written as "-" or a blank, its digits and one blank.
// A file opened for output or append is written to a temporary file beside
// it and renamed over the old one when it is closed, so an interruption
// leaves the old file or the new one, never half of one.
// Every failure ends the game with a FatalError naming the file.
class DataFiles {
 public:
  enum class Mode { Input, Output, Append };

  explicit DataFiles(std::filesystem::path directory = ".");
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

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

  // The number form of a written integer: " 85 ", " 0 ", "-1 ".
  static std::string numberForm(std::int16_t value);

 private:
  std::filesystem::path pathOf(std::string_view name) const;
  [[noreturn]] void fail(std::string_view what, int error) const;
  void write(std::string_view bytes);
  void skipBlanksAndLineEnds();
  void consumeLineEnd();

  std::filesystem::path directory_;
  std::string name_;      // the open file's name, empty while none is open
  Mode mode_ = Mode::Input;
  std::string input_;     // the whole input file, read at open
  std::size_t at_ = 0;    // read position in input_
  std::string pending_;   // what the open output file will hold
  std::filesystem::path temporary_;
  int outputFd_ = -1;
};

}  // namespace quib
