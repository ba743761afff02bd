#include "host/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/errors.h"

namespace quib {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;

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

std::filesystem::path DataFiles::pathOf(std::string_view name) const { return directory_ / std::string(name); }

void DataFiles::fail(std::string_view what, int error) const {
  throw FatalError(name_ + ": cannot " + std::string(what) + ": " + std::strerror(error));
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
    if (fd < 0) fail("open", errno);
    bool ok = false;
    input_ = readWhole(fd, ok);
    const int error = errno;
    ::close(fd);
    if (!ok) fail("read", error);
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
      if (!ok) fail("read", error);
    } else if (errno != ENOENT) {
      fail("open", errno);
    }
  }
  temporary_ = directory_ / ("." + name_ + ".tmp");
  outputFd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (outputFd_ < 0) fail("write", errno);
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

std::string DataFiles::READSTRING() {
  skipBlanksAndLineEnds();
  if (at_ >= input_.size()) throw FatalError(name_ + ": cannot read: the file ends too early");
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
  skipBlanksAndLineEnds();
  if (at_ >= input_.size()) throw FatalError(name_ + ": cannot read: the file ends too early");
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
    if (value > 32768) {
      throw FatalError(name_ + ": cannot read: a number in it is out of range");
    }
    ++at_;
  }
  if (!digits) throw FatalError(name_ + ": cannot read: a number was expected");
  if (negative) value = -value;
  if (value > 32767) throw FatalError(name_ + ": cannot read: a number in it is out of range");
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
    const bool written = writeAll(outputFd_, pending_) && ::fsync(outputFd_) == 0;
    const int error = errno;
    const int closed = ::close(outputFd_);
    outputFd_ = -1;
    mode_ = Mode::Input;  // whatever happens now, nothing is left open to abandon
    if (closed != 0 && written) {
      ::unlink(temporary_.c_str());
      fail("write", errno);
    }
    if (!written) {
      ::unlink(temporary_.c_str());
      fail("write", error);
    }
    if (::rename(temporary_.c_str(), pathOf(name_).c_str()) != 0) {
      const int renameError = errno;
      ::unlink(temporary_.c_str());
      fail("write", renameError);
    }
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
    fail("delete", error);
  }
}

}  // namespace quib
