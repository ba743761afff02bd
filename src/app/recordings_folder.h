#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "host/file_calls.h"

namespace quib {

// The window's sessions, each a recording in `recordings/` in the data
// folder, named by the date and time the session began:
// 2026-12-24-093015.txt (a second one within the same second gets -2). A
// recording whose course entered the best scores is renamed ...-best.txt and
// is never deleted by the game; of the others the newest 100 are kept.
// While a course is under way the file `recordings/unfinished` names its
// recording, so that the next start can resume it.
// The folder is one the game made, or at least a real folder: a link at its
// name, or anything else that is not a folder, is left alone, and nothing is
// recorded, read, written or deleted through it. In the folder, nothing is
// written through a link, nothing that is not a file is opened for reading,
// and nothing is read further than the game ever writes.
class RecordingsFolder {
 public:
  static constexpr std::size_t kKept = 100;

  explicit RecordingsFolder(const std::filesystem::path& dataFolder, FileCalls& calls = systemFileCalls());

  const std::filesystem::path& path() const { return folder_; }

  // A new recording for a session begun at `started` (local time), made
  // here, empty, under a name that nothing had taken. Makes the folder when
  // missing; throws FatalError, in plain words, when it cannot, or when
  // something that is not a folder stands at its name.
  std::filesystem::path newRecording(std::time_t started) const;

  // The name the recording takes once its course entered the best scores.
  static std::filesystem::path bestName(const std::filesystem::path& recording);

  // Deletes the oldest plain recordings beyond the newest kKept; best ones,
  // the unfinished one and `keep` stay, and so does anything that is not a
  // file. Failures are ignored: a recording left over is no harm.
  void prune(const std::filesystem::path& keep) const;

  // The recordings whose course entered the best scores, oldest first; none
  // when the folder is not a real one.
  std::vector<std::filesystem::path> bestRecordings() const;

  // The recording of a course under way, for the next start; none clears it.
  // The mark is written whole or not at all; a failure is no harm (the next
  // start does not resume).
  void markUnfinished(const std::optional<std::filesystem::path>& recording) const;
  std::optional<std::filesystem::path> unfinished() const;

  // A recording of the folder as a resumption reads it: a file, not a link,
  // no larger than any recording that --verify takes.
  ParsedScript readRecording(const std::filesystem::path& recording) const;

 private:
  // True when the folder's name holds a real folder (not a link to one).
  bool isRealFolder() const;
  bool isPlainFile(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  FileCalls& calls_;
};

// An unfinished course's recording as its resumption plays it: without the
// closing quit (the player goes on from there) and without shots and dumps
// (`refused` lists them), replayed at full speed up to `at`, the time of its
// last line: the moment the window closed or a stop signal came, or else its
// last mark or key, less than a second of play before the game was killed
// (a recording of a build that wrote no marks goes back to its last key).
struct Resumption {
  Script script;
  Nanos at = 0;
};
Resumption resumptionOf(Script recording, std::vector<std::string>& refused);

}  // namespace quib
