#include "app/recordings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/verification.h"
#include "host/data_files.h"
#include "host/errors.h"
#include "host/file_calls.h"
#include "host/file_messages.h"

namespace quib {

namespace {

constexpr std::string_view kExtension = ".txt";
constexpr std::string_view kBestEnding = "-best.txt";
constexpr std::string_view kUnfinishedFile = "unfinished";
// The mark holds one recording's name and a line end.
constexpr std::size_t kLargestMark = 256;
// Names tried for one second's session before the folder counts as full.
constexpr int kNamesTried = 1000;

const FileMeaning kRecordingMeaning{"the session's recording", ""};

// 2026-12-24-093015, optionally -2 and -best, then .txt.
bool isRecordingName(const std::string& name) {
  if (name.size() < 21 || !name.ends_with(kExtension)) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    const bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

[[noreturn]] void failRecording(const std::filesystem::path& at, int error) {
  throw FatalError("quibroll: " + fileFailureText(at.string(), &kRecordingMeaning, FileAction::Write, error));
}

// A file of the folder, read only when it is one: not through a link, never
// opened in a way that could block, never past `largest` bytes. `why` says
// what stopped the reading.
std::optional<std::string> readPlainFile(FileCalls& calls, const std::filesystem::path& file, std::size_t largest,
                                         std::string& why) {
  struct stat info {};
  const auto notAFile = [&](mode_t type) {
    why = S_ISLNK(type) ? "cannot be read: it is a symbolic link" : "cannot be read: it is not a file";
    return std::nullopt;
  };
  if (calls.lstat(systemName(file).c_str(), &info) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) return notAFile(info.st_mode);
  const int fd = calls.open(systemName(file).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  // It may have been put there since it was looked at.
  if (calls.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    calls.close(fd);
    return notAFile(info.st_mode);
  }
  std::string bytes(largest + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = calls.read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      calls.close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  calls.close(fd);
  if (got > largest) {
    why = "cannot be read: it is larger than any recording the game takes";
    return std::nullopt;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

RecordingsFolder::RecordingsFolder(const std::filesystem::path& dataFolder, FileCalls& calls)
    : folder_(dataFolder / "recordings"), calls_(calls) {}

bool RecordingsFolder::isRealFolder() const {
  struct stat info {};
  return calls_.lstat(systemName(folder_).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RecordingsFolder::isPlainFile(const std::filesystem::path& file) const {
  struct stat info {};
  return calls_.lstat(systemName(file).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::filesystem::path RecordingsFolder::newRecording(std::time_t started) const {
  std::error_code error;
  if (folder_.has_parent_path()) std::filesystem::create_directories(folder_.parent_path(), error);
  struct stat info {};
  if (calls_.lstat(systemName(folder_).c_str(), &info) != 0) {
    if (errno != ENOENT) failRecording(folder_, errno);
    // Another game may make it at the same moment.
    if (::mkdir(systemName(folder_).c_str(), 0755) != 0 && errno != EEXIST) failRecording(folder_, errno);
    if (calls_.lstat(systemName(folder_).c_str(), &info) != 0) failRecording(folder_, errno);
  }
  if (S_ISLNK(info.st_mode)) failRecording(folder_, ELOOP);
  if (!S_ISDIR(info.st_mode)) {
    throw FatalError("quibroll: " +
                     inTheWayText(folder_.string(), &kRecordingMeaning, FileAction::Write, info.st_mode));
  }
  std::tm local{};
  localtime_r(&started, &local);
  char stem[32];
  std::strftime(stem, sizeof stem, "%Y-%m-%d-%H%M%S", &local);
  for (int n = 1; n <= kNamesTried; ++n) {
    const std::string name = std::string(stem) + (n == 1 ? "" : "-" + std::to_string(n));
    std::filesystem::path plain = folder_ / (name + std::string(kExtension));
    // Whatever stands at the best name, a link to nothing too, takes the name.
    if (calls_.lstat(systemName(bestName(plain)).c_str(), &info) == 0 || errno != ENOENT) continue;
    // Made here: a name that anything already holds is passed by.
    const int fd = calls_.open(systemName(plain).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      calls_.close(fd);
      return plain;
    }
    if (errno != EEXIST) failRecording(plain, errno);
  }
  failRecording(folder_ / (std::string(stem) + std::string(kExtension)), EEXIST);
}

std::filesystem::path RecordingsFolder::bestName(const std::filesystem::path& recording) {
  std::string name = recording.filename().string();
  if (name.ends_with(kBestEnding)) return recording;
  if (name.ends_with(kExtension)) name.erase(name.size() - kExtension.size());
  return recording.parent_path() / (name + std::string(kBestEnding));
}

void RecordingsFolder::prune(const std::filesystem::path& keep) const {
  if (!isRealFolder()) return;
  // The temporary files of a mark whose game was stopped dead.
  DataFiles(folder_, calls_).removeLeftovers({kUnfinishedFile});
  std::vector<std::filesystem::path> plain;
  for (const std::string& name : calls_.folderNames(systemName(folder_).c_str())) {
    if (isRecordingName(name) && !name.ends_with(kBestEnding) && isPlainFile(folder_ / name)) {
      plain.push_back(folder_ / name);
    }
  }
  if (plain.size() <= kKept) return;
  // The names sort as the sessions began.
  std::sort(plain.begin(), plain.end());
  const std::optional<std::filesystem::path> open = unfinished();
  for (std::size_t i = 0; i + kKept < plain.size(); ++i) {
    if (plain[i] == keep || (open && plain[i] == *open)) continue;
    calls_.unlink(systemName(plain[i]).c_str());
  }
}

std::vector<std::filesystem::path> RecordingsFolder::bestRecordings() const {
  std::vector<std::filesystem::path> best;
  if (!isRealFolder()) return best;
  for (const std::string& name : calls_.folderNames(systemName(folder_).c_str())) {
    if (isRecordingName(name) && name.ends_with(kBestEnding) && isPlainFile(folder_ / name))
      best.push_back(folder_ / name);
  }
  std::sort(best.begin(), best.end());
  return best;
}

void RecordingsFolder::markUnfinished(const std::optional<std::filesystem::path>& recording) const {
  if (!isRealFolder()) return;
  if (!recording) {
    calls_.unlink(systemName((folder_ / kUnfinishedFile)).c_str());
    return;
  }
  // Written as the data files are: into a fresh temporary file, renamed over the old mark.
  try {
    DataFiles files(folder_, calls_);
    files.OPENFILE(kUnfinishedFile, DataFiles::Mode::Output);
    files.WRITEITEM(recording->filename().string() + "\n");
    files.CLOSEFILE();
  } catch (const FatalError&) {
  }
}

std::optional<std::filesystem::path> RecordingsFolder::unfinished() const {
  if (!isRealFolder()) return std::nullopt;
  std::string why;
  const std::optional<std::string> mark = readPlainFile(calls_, folder_ / kUnfinishedFile, kLargestMark, why);
  if (!mark) return std::nullopt;
  const std::string name = mark->substr(0, mark->find('\n'));
  // Only a recording of this folder, by its plain name, is taken.
  if (!isRecordingName(name)) return std::nullopt;
  const std::filesystem::path recording = folder_ / name;
  if (!isPlainFile(recording)) return std::nullopt;
  return recording;
}

ParsedScript RecordingsFolder::readRecording(const std::filesystem::path& recording) const {
  std::string why;
  const std::optional<std::string> bytes = readPlainFile(calls_, recording, VerifyLimits{}.largestRecording, why);
  if (!bytes) return ParsedScript{std::nullopt, ScriptError{0, why}};
  return parseScript(*bytes);
}

Resumption resumptionOf(Script recording, std::vector<std::string>& refused) {
  // The last line is the close, a mark or a key: a recording without marks,
  // killed, goes back to its last key.
  const Nanos end = recording.end;
  Resumption resumption{withoutWrites(std::move(recording), refused), end};
  std::vector<ScriptCommand>& commands = resumption.script.commands;
  while (!commands.empty() && commands.back().kind == ScriptCommand::Kind::Quit) commands.pop_back();
  return resumption;
}

}  // namespace quib
