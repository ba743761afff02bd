#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/course_watch.h"
#include "app/script.h"
#include "app/settings_watch.h"
#include "app/sha256.h"
#include "host/time.h"

namespace quib {

// What a replay may cost. A recording is untrusted: its emulated time is
// bounded, and so is its size.
struct VerifyLimits {
  Nanos longestEmulated = 4 * 3600 * kSecond;
  std::size_t largestRecording = 4 * 1024 * 1024;
};

// What a recording proves, replayed headless in a scratch folder of its own.
struct Verification {
  // A practice's recording plays one maze on a PC of its own: it proves no
  // course, and is not replayed.
  enum class Result { Finished, Incomplete, Invalid, Practice };
  Result result = Result::Invalid;
  std::string reason;                     // empty when finished
  std::optional<std::string> recordedBy;  // the version in the recording's header
  Nanos startClock = 0;                   // time of day, ns since midnight
  CourseRecord course;                    // length 0 when no course was begun
  Nanos emulated = 0;
  std::int64_t frames = 0;
  std::string recordingDigest;       // SHA-256 of the recording's bytes
  std::string finalDigest;           // SHA-256 of the screens, the clock and the files at the end
  std::vector<std::string> refused;  // "line 12: shot x.png"
  std::vector<Nanos> holeStarts;     // when each hole's play began
  // The settings the first game read from the recording's files (none when
  // the replay ended before it had read them), and each change of them.
  std::optional<GameSettings> startSettings;
  bool defaultSpeed = false;  // the recording has no QUIBSPED.DAT: the game wrote its own
  std::vector<SettingsChange> settingsChanges;
};

// The changes of the settings that the text and the JSON list; a count
// gives those beyond. A session has a few; a recording made to toggle the
// sound every second for hours must not make the answer hours long.
constexpr std::size_t kListedSettingsChanges = 100;

// The script without what a recording may not do to the one who replays it:
// its shots and dumps, which write wherever they name, are dropped and
// listed in `refused`.
Script withoutWrites(Script script, std::vector<std::string>& refused);

// Replays the recording in a fresh scratch folder (made under $TMPDIR, or
// /tmp, and removed afterwards), laid down from its `file` lines. `shot` and
// `dump` are not carried out; nothing is written outside the folder.
// `events` are told what the replayed game does, as it does it.
Verification verifyRecording(std::string_view text, const VerifyLimits& limits = {}, CourseWatch::Events events = {});

// A verification that could not even start: the file was not a recording.
Verification invalidRecording(std::string reason, std::string_view bytesRead);

// One line of JSON (without the line end), and the text a person reads.
std::string verificationJson(const Verification& verification);

// Adds to `hash` what a final digest holds of the machine: the screen mode,
// the colours, the text and play screens and the time of day.
void hashScreensAndClock(Sha256& hash, const Pc& pc);
std::string verificationText(const Verification& verification);

// 0 finished, 1 incomplete or a practice, 2 invalid.
int verificationExitStatus(const Verification& verification);

// Why a text is not a league recording ("# quibroll VERSION" first, then
// only clock, at and key lines); none when it is one.
std::optional<std::string> leagueRecordingProblem(std::string_view text);

}  // namespace quib
