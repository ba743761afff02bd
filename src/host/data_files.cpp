#include "host/data_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "host/errors.h"

namespace quib {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

bool isLineEnd(char c) { return c == kCR || c == kLF; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The temporary files of a write of `name`: ".NAME.1a2b3c4d.tmp", and the
// ".NAME.tmp" of the game's earlier versions.
bool isTemporaryOf(std::string_view entry, std::string_view name) {
  if (!entry.starts_with('.') || !entry.ends_with(kTemporaryEnd)) return false;
  entry.remove_prefix(1);
  entry.remove_suffix(kTemporaryEnd.size());
  if (entry == name) return true;
  if (!entry.starts_with(name) || entry.size() != name.size() + 1 + kTemporaryDigits) return false;
  entry.remove_prefix(name.size());
  if (entry.front() != '.') return false;
  for (const char c : entry.substr(1)) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

// A fresh name for each temporary file, unlike any other game's.
std::string temporarySuffix(unsigned made) {
  static std::mt19937 draw{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  const std::uint32_t value = draw() ^ (static_cast<std::uint32_t>(::getpid()) << 8) ^ made;
  std::string suffix;
  for (std::size_t i = 0; i < kTemporaryDigits; ++i) suffix += kHex[(value >> (4 * i)) & 15];
  return suffix;
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

DataFiles::DataFiles(std::filesystem::path directory, FileCalls& calls)
    : directory_(std::move(directory)), calls_(calls) {}

DataFiles::~DataFiles() {
  // A file still open when the game is torn down is abandoned: the temporary
  // copy goes, the old file stays as it was.
  if (!name_.empty() && mode_ != Mode::Input) abandonTemporary();
}

DataFiles::Lock::~Lock() {
  if (turns_ != nullptr) turns_->give(folder_);
  if (fd_ >= 0) calls_->close(fd_);
}

void DataFiles::describe(std::string_view name, Meaning meaning) {
  meanings_.insert_or_assign(std::string(name), std::move(meaning));
}

const DataFiles::Meaning* DataFiles::meaningOf(std::string_view name) const {
  const auto found = meanings_.find(name);
  return found == meanings_.end() ? nullptr : &found->second;
}

std::filesystem::path DataFiles::pathOf(std::string_view name) const { return directory_ / std::string(name); }

void DataFiles::fail(FileAction action, int error) const {
  throw FatalError(fileFailureText(name_, meaningOf(name_), action, error));
}

void DataFiles::failInTheWay(FileAction action, mode_t type) const {
  throw FatalError(inTheWayText(name_, meaningOf(name_), action, type));
}

void DataFiles::failReading() const {
  throw FatalError(readFailureText(name_, meaningOf(name_), cutShort_ ? ReadProblem::TooLarge : *problem_));
}

std::string DataFiles::numberForm(std::int16_t value) {
  const int v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

bool DataFiles::FILEEXISTS(std::string_view name) const {
  name = name.substr(0, name.find('\0'));
  name = name.substr(0, 79);
  if (name.empty()) return false;
  const auto path = pathOf(name);
  // Only a file is looked into: a named pipe would hold the opening up, and
  // a device may do something when it is opened.
  struct stat info {};
  if (calls_.stat(systemName(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = calls_.open(systemName(path).c_str(), kReadFlags, 0);
  if (fd < 0) return false;
  const bool regular = calls_.fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  calls_.close(fd);
  return regular;
}

bool DataFiles::readableIfThere(std::string_view name, bool directoryIsNothing) {
  if (!name_.empty()) CLOSEFILE();
  const auto path = pathOf(name);
  struct stat info {};
  if (calls_.stat(systemName(path).c_str(), &info) != 0) {
    if (errno == ENOENT) return false;  // nothing there, or a link to nothing
    const int error = errno;
    name_ = std::string(name);
    fail(FileAction::Read, error);
  }
  if (S_ISDIR(info.st_mode) && directoryIsNothing) return false;
  name_ = std::string(name);
  calls_.close(openToRead(path, &info));
  name_.clear();
  return true;
}

// Opens a file for reading and makes sure that it is one. What is not a
// file is not even opened: a named pipe would hold the opening up, a device
// may do something when it is opened, a socket cannot be.
int DataFiles::openToRead(const std::filesystem::path& path, const struct stat* seen) const {
  struct stat info {};
  if (seen != nullptr) {
    info = *seen;
  } else if (calls_.stat(systemName(path).c_str(), &info) != 0) {
    info.st_mode = S_IFREG;  // nothing there: the opening says so
  }
  if (!S_ISREG(info.st_mode)) failInTheWay(FileAction::Read, info.st_mode);
  const int fd = calls_.open(systemName(path).c_str(), kReadFlags, 0);
  if (fd < 0) fail(FileAction::Open, errno);
  // It may have been put there since it was looked at.
  if (calls_.fstat(fd, &info) != 0) {
    const int error = errno;
    calls_.close(fd);
    fail(FileAction::Read, error);
  }
  if (!S_ISREG(info.st_mode)) {
    calls_.close(fd);
    failInTheWay(FileAction::Read, info.st_mode);
  }
  return fd;
}

// Reads the open file as far as kLargestFile and closes it.
void DataFiles::readOpenFile(int fd) {
  std::string data(kLargestFile + 1, '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = calls_.read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      calls_.close(fd);
      fail(FileAction::Read, error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  calls_.close(fd);
  cutShort_ = got > kLargestFile;
  data.resize(cutShort_ ? kLargestFile : got);
  input_ = std::move(data);
}

void DataFiles::OPENFILE(std::string_view name, Mode mode) {
  if (!name_.empty()) CLOSEFILE();
  name_ = std::string(name);
  mode_ = Mode::Input;
  input_.clear();
  cutShort_ = false;
  at_ = 0;
  const auto path = pathOf(name);
  if (mode == Mode::Input) {
    readOpenFile(openToRead(path));
    return;
  }
  pending_.clear();
  if (mode == Mode::Append) {
    struct stat info {};
    if (calls_.stat(systemName(path).c_str(), &info) == 0) {
      readOpenFile(openToRead(path, &info));
      if (cutShort_) failReading();
      pending_ = std::move(input_);
      input_.clear();
    } else if (errno != ENOENT) {
      fail(FileAction::Open, errno);
    }
  }
  openTemporary();
  mode_ = mode;
}

// A temporary file of a name no other file has: created here, never through
// a link that someone left at that name.
void DataFiles::openTemporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = directory_ / ("." + name_ + "." + temporarySuffix(temporaries_++) + std::string(kTemporaryEnd));
    outputFd_ = calls_.open(systemName(temporary_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (outputFd_ >= 0) return;
    if (errno != EEXIST) fail(FileAction::Write, errno);
  }
  fail(FileAction::Write, EEXIST);
}

void DataFiles::abandonTemporary() {
  if (outputFd_ >= 0) calls_.close(outputFd_);
  outputFd_ = -1;
  calls_.unlink(systemName(temporary_).c_str());
}

bool DataFiles::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = calls_.write(outputFd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
  problem_ = first ? ReadProblem::Empty : ReadProblem::EndsEarly;
  return true;
}

std::string DataFiles::READSTRING() {
  auto field = readStringIfAny();
  if (!field || cutShort_) failReading();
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
  if (!value || cutShort_) failReading();
  return *value;
}

std::optional<std::int16_t> DataFiles::readIntIfAny() {
  problem_.reset();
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
    problem_ = ReadProblem::NotANumber;
  } else if (value > (negative ? 32768 : 32767)) {
    problem_ = ReadProblem::OutOfRange;
  }
  if (problem_) {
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

// A file cut short at kLargestFile has more in it than was read.
bool DataFiles::ENDOFFILE() const { return at_ >= input_.size() && !cutShort_; }

void DataFiles::CLOSEFILE() {
  if (name_.empty()) return;
  if (mode_ != Mode::Input) {
    mode_ = Mode::Input;  // whatever happens now, nothing is left open to abandon
    if (!writeAll(pending_) || calls_.fsync(outputFd_) != 0) {
      const int error = errno;
      abandonTemporary();
      fail(FileAction::Write, error);
    }
    const int closed = calls_.close(outputFd_);
    outputFd_ = -1;
    if (closed != 0) {
      const int error = errno;
      abandonTemporary();
      fail(FileAction::Write, error);
    }
    if (calls_.rename(systemName(temporary_).c_str(), systemName(pathOf(name_)).c_str()) != 0) {
      const int error = errno;
      abandonTemporary();
      fail(FileAction::Write, error);
    }
    // The rename itself lasts only once the directory is on the disk too.
    // (Some file systems cannot sync a directory; their renames last anyway.)
    if (const int dir = calls_.open(systemName(directory_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); dir >= 0) {
      calls_.fsync(dir);
      calls_.close(dir);
    }
    pending_.clear();
  }
  input_.clear();
  cutShort_ = false;
  at_ = 0;
  name_.clear();
}

void DataFiles::DELETEFILE(std::string_view name) {
  if (calls_.unlink(systemName(pathOf(name)).c_str()) != 0) {
    name_ = std::string(name);
    const int error = errno;
    fail(FileAction::Delete, error);
  }
}

void DataFiles::copyFile(std::string_view from, std::string_view to) {
  if (!name_.empty()) CLOSEFILE();
  // The copy is of a file of any size, so it goes through in pieces.
  name_ = std::string(from);
  const int in = openToRead(pathOf(from));
  name_ = std::string(to);
  try {
    openTemporary();
  } catch (...) {
    calls_.close(in);
    throw;
  }
  mode_ = Mode::Output;
  pending_.clear();
  char chunk[4096];
  for (;;) {
    const ssize_t n = calls_.read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      calls_.close(in);
      abandonTemporary();
      mode_ = Mode::Input;
      name_ = std::string(from);
      fail(FileAction::Read, error);
    }
    if (n == 0) break;
    if (!writeAll(std::string_view(chunk, static_cast<std::size_t>(n)))) {
      const int error = errno;
      calls_.close(in);
      abandonTemporary();
      mode_ = Mode::Input;
      fail(FileAction::Write, error);
    }
  }
  calls_.close(in);
  CLOSEFILE();
}

void DataFiles::removeLeftovers(std::initializer_list<std::string_view> names) {
  const std::int64_t now = calls_.secondsNow();
  for (const std::string& entry : calls_.folderNames(systemName(directory_).c_str())) {
    bool ours = false;
    for (const std::string_view name : names) ours = ours || isTemporaryOf(entry, name);
    if (!ours) continue;
    const auto path = pathOf(entry);
    // Only a file the game made: a link or anything else is left alone.
    struct stat info {};
    if (calls_.lstat(systemName(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - static_cast<std::int64_t>(info.st_mtime) < kLeftoverAgeSeconds) continue;
    calls_.unlink(systemName(path).c_str());
  }
}

DataFiles::Lock DataFiles::lock(std::string_view name, std::string_view forFile) {
  if (!name_.empty()) CLOSEFILE();
  const auto path = pathOf(name);
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = calls_.open(systemName(path).c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  int error = errno;
  // A lock file that another player made, and this one may only read, locks as well.
  if (fd < 0 && error == EACCES) fd = calls_.open(systemName(path).c_str(), O_RDONLY | kFlags, 0);
  if (fd < 0) {
    // A link at the lock file's name is in the way of the lock file itself.
    name_ = std::string(error == ELOOP ? name : forFile);
    fail(FileAction::Write, error);
  }
  Lock held(calls_, fd);
  struct stat info {};
  if (calls_.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    name_ = std::string(name);
    failInTheWay(FileAction::Write, info.st_mode);
  }
  // The lock is asked for without waiting, so that a stop signal can end the
  // run while another game holds it.
  while (calls_.flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      const int error = errno;
      name_ = std::string(forFile);
      fail(FileAction::Write, error);
    }
    if (whileWaiting_) whileWaiting_();
    calls_.pause();
  }
  if (turns_ != nullptr) {
    turns_->take(directory_.string(), pathOf(forFile).string());
    held.turns_ = turns_;
    held.folder_ = directory_.string();
  }
  return held;
}

}  // namespace quib
