#include "host/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/errors.h"

namespace quib {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;

std::atomic<DataFiles::WriteWatcher> writeWatcher{nullptr};

void reached(DataFiles::WriteStep step) {
  if (const auto watcher = writeWatcher.load()) watcher(step);
}

bool isLineEnd(char c) { return c == kCR || c == kLF; }

std::string readWhole(int fd, bool& ok) {
  std::string data;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      return data;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ok = true;
  return data;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What went wrong with the disk, and what the player can do about it.
struct Reason {
  std::string what;
  std::string advice;
};

Reason reasonFor(int error, bool writing) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return {"the disk is full", "free some space on it and start the game again"};
    case EFBIG: return {"the file would pass the size limit for files", "raise the limit and start the game again"};
    case EACCES:
    case EPERM:
      if (writing) return {"permission denied", "let the game write in its directory, or start it in another one"};
      return {"permission denied", "make the file readable, or start the game in another directory"};
    case EROFS: return {"the disk is read-only", "start the game in a directory where it may write"};
    case EISDIR: return {"a directory of that name is in the way", "move the directory away and start the game again"};
    case EIO: return {"the disk reported an error", "check the disk and start the game again"};
    default: {
      std::string what = std::strerror(error);
      if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') what[0] = static_cast<char>(what[0] + 32);
      return {what, "check the game's directory and start the game again"};
    }
  }
}

}  // namespace

DataFiles::DataFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

DataFiles::~DataFiles() {
  // A file still open when the game is torn down is abandoned: the temporary
  // copy goes, the old file stays as it was.
  if (!name_.empty() && mode_ != Mode::Input && outputFd_ >= 0) {
    ::close(outputFd_);
    ::unlink(temporary_.c_str());
  }
}

void DataFiles::watchWrites(WriteWatcher watcher) { writeWatcher.store(watcher); }

void DataFiles::describe(std::string_view name, Meaning meaning) {
  meanings_.insert_or_assign(std::string(name), std::move(meaning));
}

const DataFiles::Meaning* DataFiles::meaningOf(std::string_view name) const {
  const auto found = meanings_.find(name);
  return found == meanings_.end() ? nullptr : &found->second;
}

std::filesystem::path DataFiles::pathOf(std::string_view name) const { return directory_ / std::string(name); }

void DataFiles::fail(Action action, int error) const {
  const Meaning* meaning = meaningOf(name_);
  if (meaning == nullptr) {
    static constexpr const char* kVerbs[] = {"open", "read", "write", "delete"};
    throw FatalError(name_ + ": cannot " + kVerbs[static_cast<int>(action)] + ": " + std::strerror(error));
  }
  static constexpr const char* kVerbs[] = {"read", "read", "save", "delete"};
  const Reason reason = reasonFor(error, action == Action::Write || action == Action::Delete);
  throw FatalError(name_ + ": cannot " + kVerbs[static_cast<int>(action)] + " " + meaning->what + ": " + reason.what +
                   "; " + reason.advice);
}

void DataFiles::failReading() const {
  const Meaning* meaning = meaningOf(name_);
  if (meaning == nullptr) {
    switch (problem_) {
      case Problem::NotANumber: throw FatalError(name_ + ": cannot read: a number was expected");
      case Problem::OutOfRange: throw FatalError(name_ + ": cannot read: a number in it is out of range");
      default: throw FatalError(name_ + ": cannot read: the file ends too early");
    }
  }
  std::string wrong;
  switch (problem_) {
    case Problem::Empty: wrong = "is empty"; break;
    case Problem::NotANumber: wrong = "is not a number"; break;
    case Problem::OutOfRange: wrong = "is out of range (a number from -32768 to 32767)"; break;
    default: wrong = "ends too early"; break;
  }
  throw FatalError(name_ + ": " + meaning->what + " " + wrong + "; " + meaning->remedy);
}

std::string DataFiles::numberForm(std::int16_t value) {
  const int v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

bool DataFiles::FILEEXISTS(std::string_view name) const {
  name = name.substr(0, name.find('\0'));
  name = name.substr(0, 79);
  if (name.empty()) return false;
  const int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

void DataFiles::OPENFILE(std::string_view name, Mode mode) {
  if (!name_.empty()) CLOSEFILE();
  name_ = std::string(name);
  mode_ = mode;
  input_.clear();
  at_ = 0;
  const auto path = pathOf(name);
  if (mode == Mode::Input) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(Action::Open, errno);
    bool ok = false;
    input_ = readWhole(fd, ok);
    const int error = errno;
    ::close(fd);
    if (!ok) fail(Action::Read, error);
    return;
  }
  pending_.clear();
  if (mode == Mode::Append) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      bool ok = false;
      pending_ = readWhole(fd, ok);
      const int error = errno;
      ::close(fd);
      if (!ok) fail(Action::Read, error);
    } else if (errno != ENOENT) {
      fail(Action::Open, errno);
    }
  }
  temporary_ = directory_ / ("." + name_ + ".tmp");
  outputFd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (outputFd_ < 0) fail(Action::Write, errno);
  reached(WriteStep::Opened);
}

void DataFiles::write(std::string_view bytes) { pending_.append(bytes); }

void DataFiles::WRITEITEM(std::string_view text) { write(text); }

void DataFiles::WRITELINE(std::string_view text) {
  write(text);
  write("\r\n");
}

void DataFiles::WRITEINTLINE(std::int16_t value) { WRITELINE(numberForm(value)); }

void DataFiles::skipBlanksAndLineEnds() {
  while (at_ < input_.size() && (input_[at_] == ' ' || isLineEnd(input_[at_]))) ++at_;
}

void DataFiles::consumeLineEnd() {
  if (at_ < input_.size() && input_[at_] == kCR) ++at_;
  if (at_ < input_.size() && input_[at_] == kLF) ++at_;
}

// Before a field: blanks and line ends are passed over; at the end of the
// file there is no field, and a file with nothing else in it is empty.
bool DataFiles::atEndOfField() {
  const bool first = at_ == 0;
  skipBlanksAndLineEnds();
  if (at_ < input_.size()) return false;
  problem_ = first ? Problem::Empty : Problem::EndsEarly;
  return true;
}

std::string DataFiles::READSTRING() {
  auto field = readStringIfAny();
  if (!field) failReading();
  return std::move(*field);
}

std::optional<std::string> DataFiles::readStringIfAny() {
  if (atEndOfField()) return std::nullopt;
  std::string field;
  if (input_[at_] == '"') {
    const auto close = input_.find('"', at_ + 1);
    const auto end = close == std::string::npos ? input_.size() : close;
    field = input_.substr(at_ + 1, end - at_ - 1);
    at_ = close == std::string::npos ? input_.size() : close + 1;
    while (at_ < input_.size() && input_[at_] == ' ') ++at_;
  } else {
    const auto start = at_;
    while (at_ < input_.size() && input_[at_] != ',' && !isLineEnd(input_[at_])) ++at_;
    field = input_.substr(start, at_ - start);
  }
  if (at_ < input_.size() && input_[at_] == ',') {
    ++at_;
  } else {
    consumeLineEnd();
  }
  return field;
}

std::int16_t DataFiles::READINT() {
  const auto value = readIntIfAny();
  if (!value) failReading();
  return *value;
}

std::optional<std::int16_t> DataFiles::readIntIfAny() {
  problem_ = Problem::None;
  if (atEndOfField()) return std::nullopt;
  const std::size_t start = at_;
  bool negative = false;
  if (input_[at_] == '-') {
    negative = true;
    ++at_;
  }
  long value = 0;
  bool digits = false;
  while (at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9') {
    digits = true;
    value = value * 10 + (input_[at_] - '0');
    ++at_;
    if (value > 32768) break;
  }
  if (!digits) {
    problem_ = Problem::NotANumber;
  } else if (value > (negative ? 32768 : 32767)) {
    problem_ = Problem::OutOfRange;
  }
  if (problem_ == Problem::NotANumber || problem_ == Problem::OutOfRange) {
    // A number that cannot be read leaves the reading where it was.
    at_ = start;
    return std::nullopt;
  }
  if (negative) value = -value;
  // Whatever else stands in the field up to its end belongs to it.
  while (at_ < input_.size() && input_[at_] != ',' && !isLineEnd(input_[at_])) ++at_;
  if (at_ < input_.size() && input_[at_] == ',') {
    ++at_;
  } else {
    consumeLineEnd();
  }
  return static_cast<std::int16_t>(value);
}

bool DataFiles::ENDOFFILE() const { return at_ >= input_.size(); }

void DataFiles::CLOSEFILE() {
  if (name_.empty()) return;
  if (mode_ != Mode::Input) {
    const bool wrote = writeAll(outputFd_, pending_);
    if (wrote) reached(WriteStep::Written);
    const bool written = wrote && ::fsync(outputFd_) == 0;
    const int error = errno;
    if (written) reached(WriteStep::Synced);
    const int closed = ::close(outputFd_);
    outputFd_ = -1;
    mode_ = Mode::Input;  // whatever happens now, nothing is left open to abandon
    if (closed != 0 && written) {
      const int closeError = errno;
      ::unlink(temporary_.c_str());
      fail(Action::Write, closeError);
    }
    if (!written) {
      ::unlink(temporary_.c_str());
      fail(Action::Write, error);
    }
    reached(WriteStep::Closed);
    if (::rename(temporary_.c_str(), pathOf(name_).c_str()) != 0) {
      const int renameError = errno;
      ::unlink(temporary_.c_str());
      fail(Action::Write, renameError);
    }
    reached(WriteStep::Renamed);
    if (const int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    pending_.clear();
  }
  input_.clear();
  at_ = 0;
  name_.clear();
}

void DataFiles::DELETEFILE(std::string_view name) {
  if (::unlink(pathOf(name).c_str()) != 0) {
    name_ = std::string(name);
    const int error = errno;
    fail(Action::Delete, error);
  }
}

void DataFiles::copyFile(std::string_view from, std::string_view to) {
  OPENFILE(from, Mode::Input);
  const std::string bytes = std::move(input_);
  CLOSEFILE();
  OPENFILE(to, Mode::Output);
  write(bytes);
  CLOSEFILE();
}

}  // namespace quib
