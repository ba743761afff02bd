/*
 * Appends a session to a script file through one stream, held open from constructor to destructor.
 * Keys, marks, notes and the closing lines all pass through write, which flushes them to the
 * system and then lets keepUp decide whether to sync the disk. Both limits run on emulated time:
 * lastLine_ spaces the marks and lastForced_ the syncs. After a failed write that may not end the
 * game, stopped_ turns later writes and syncs into nothing. runScriptRecorded feeds the recorder
 * the keys a replayed script gives the game.
 */
#include "app/session_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/given_files.h"
#include "app/script_player.h"
#include "host/errors.h"
#include "host/file_calls.h"
#include "host/pc.h"

namespace quib {

namespace {

// The disk is brought up to date no more often than this.
constexpr Nanos kForceInterval = kSecond;

// The fraction is padded to nine digits, so 2 s and 5 ns gives "2.000000005". A negative time
// would put a second minus sign after the point, which is why closedAt raises it to 0.
std::string secondsText(Nanos t) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return text;
}

// The empty file made for the session, opened only while it is a file and
// not a link; without waiting, should anything else have been put there.
std::FILE* openMadeFile(const std::filesystem::path& file) {
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK makes a pipe without a reader fail
  // with ENXIO instead of hanging.
  const int fd = ::open(systemName(file).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno; the constructor reads EINVAL as "no longer a file".
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* out = ::fdopen(fd, "wb");
  // fdopen takes over the descriptor only when it succeeds.
  if (out == nullptr) ::close(fd);
  return out;
}

}  // namespace

SessionRecorder::SessionRecorder(const std::filesystem::path& file, Nanos startOfDay,
                                 const std::vector<DataFileImage>& files, Opening opening)
    : file_(file) {
  std::string why;
  out_ = opening == Opening::MadeForIt ? openMadeFile(file) : openGivenFileToWrite(file, why);
  if (out_ == nullptr) {
    if (opening == Opening::MadeForIt) {
      const bool replaced = errno == ELOOP || errno == ENXIO || errno == EINVAL;
      why = replaced ? "it is no longer a file" : std::strerror(errno);
    }
    throw FatalError("quibroll: cannot write the recording " + file.string() + ": " + why);
  }
  // The destructor does not run when a constructor throws, so the stream has to be closed here.
  try {
    std::string start = headerLine() + clockLine(startOfDay);
    for (const DataFileImage& image : files) start += fileLine(image);
    // lastForced_ is still 0, so passing the whole interval gets the opening lines synced at once.
    write(start, kForceInterval);
  } catch (const FatalError&) {
    std::fclose(out_);
    throw;
  }
}

SessionRecorder::~SessionRecorder() { std::fclose(out_); }

void SessionRecorder::record(const KeyPress& key) {
  const std::string lines = keyLines(key);
  // A key without a name leaves no line and does not put off the next mark.
  if (lines.empty()) return;
  lastLine_ = key.stamp;
  write(lines, key.stamp);
}

// Passing lastForced_ makes the elapsed time 0, so a note does not sync by itself; it stays
// unforced until a later call.
void SessionRecorder::note(const std::string& comment) { write("# " + comment + "\n", lastForced_); }

void SessionRecorder::closedAt(Nanos at) {
  lastLine_ = at;
  // The added interval brings the sync forward: closing at 7.3 s after a sync at 7.0 s compares
  // 8.3 with 7.0 and passes.
  write("at " + secondsText(at < 0 ? 0 : at) + "\nquit\n", at + kForceInterval);
}

// The keys are stamped with the emulated time they came at, which never goes
// back: no key written later can come before the mark.
void SessionRecorder::mark(Nanos now) {
  lastLine_ = now;
  write("at " + secondsText(now) + "\n", now);
}

void SessionRecorder::rename(const std::filesystem::path& to) {
  struct stat info {};
  std::string why;
  // lstat also sees a dangling link. The check comes first because the system's rename would
  // silently replace a file; ENOENT is the answer that lets it go ahead.
  if (::lstat(systemName(to).c_str(), &info) == 0) {
    why = "something of that name is in the way";
  } else if (errno != ENOENT || ::rename(systemName(file_).c_str(), systemName(to).c_str()) != 0) {
    why = std::strerror(errno);
  }
  if (why.empty()) {
    file_ = to;
    return;
  }
  const std::string message =
      "quibroll: cannot rename the recording " + file_.string() + " to " + to.filename().string() + ": " + why;
  if (!stopOnFailure_) throw FatalError(message);
  std::fprintf(stderr, "%s; it keeps its name\n", message.c_str());
}

void SessionRecorder::write(const std::string& text, Nanos at) {
  if (text.empty() || stopped_) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    const std::string message = "quibroll: cannot write the recording " + file_.string() + ": " + std::strerror(errno);
    if (!stopOnFailure_) throw FatalError(message);
    std::fprintf(stderr, "%s; the game goes on without it\n", message.c_str());
    stopped_ = true;
    return;
  }
  // Has to be set before keepUp, which does nothing while no new text is waiting.
  unforced_ = true;
  keepUp(at);
}

void SessionRecorder::keepUp(Nanos now) {
  // With the last sync at 4.0 s, a call at 4.6 s returns here and one at 5.0 s syncs.
  if (stopped_ || !unforced_ || now - lastForced_ < kForceInterval) return;
  fdatasync(fileno(out_));
  lastForced_ = now;
  unforced_ = false;
}

void runScriptRecorded(ScriptPlayer& player, Pc& pc, bool keyWait, SessionRecorder* recorder) {
  KeyBuffer& buffer = pc.keyBuffer();
  const int before = buffer.size();
  player.runDue(pc, keyWait);
  // A key dropped by a full buffer does not raise the size, so it is not recorded.
  if (recorder == nullptr || buffer.size() == before) return;
  // The buffer is read through and refilled in the same order.
  std::vector<KeyPress> waiting;
  while (const auto key = buffer.pop()) waiting.push_back(*key);
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    buffer.push(waiting[i]);
    // New keys stand behind the old ones: with 2 before and 4 now, indexes 2 and 3 are recorded.
    if (static_cast<int>(i) >= before) recorder->record(waiting[i]);
  }
}

}  // namespace quib
