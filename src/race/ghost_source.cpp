/*
 * Finds the script text that the ghost's name stands for, parses it and has traceGhost() play it.
 * Par joins the traces of many lines into one; best verifies the recordings first and traces only
 * the winner.
 */
#include "race/ghost_source.h"

#include <optional>

#include "app/given_files.h"
#include "app/recordings_folder.h"
#include "app/verification.h"
#include "host/errors.h"
#include "race/par_lines.h"
#include "race/splits_table.h"

namespace quib {

namespace {

Script scriptOf(std::string_view text, const std::filesystem::path& file) {
  ParsedScript parsed = parseScript(text);
  if (parsed.error) throw FatalError("quibroll: --ghost: " + scriptErrorText(file, *parsed.error));
  return std::move(*parsed.script);
}

GhostTrace parGhost() {
  GhostTrace trace;
  // takeIn() passes over mazes already in the trace, so the first line to play a maze keeps it.
  for (const std::string_view line : parLines()) takeIn(trace, traceGhost(scriptOf(line, "par")));
  return trace;
}

// The best recordings' courses as a replay proves them; the fastest whole
// one without a forfeit, the oldest on a tie.
GhostTrace bestGhost(const std::filesystem::path& dataFolder) {
  const RecordingsFolder recordings(dataFolder);
  std::optional<std::filesystem::path> fastest;
  int fastestTime = 0;
  std::string fastestText;
  for (const std::filesystem::path& file : recordings.bestRecordings()) {
    const FileBytes read = readGivenFile(file.string(), VerifyLimits{}.largestRecording);
    // A recording that can't be read is passed over here, whereas loadGhost() throws for a file
    // named outright.
    if (!read.bytes) continue;
    const Verification proof = verifyRecording(*read.bytes);
    const CourseRecord& course = proof.course;
    if (proof.result != Verification::Result::Finished || course.forfeits() > 0) continue;
    const int time = clockSeconds(course.total).value_or(0);
    // An equal time does not replace the one held: of 310, 290 and 290 seconds, the second
    // recording stays.
    if (fastest && time >= fastestTime) continue;
    fastest = file;
    fastestTime = time;
    // Keeps the very bytes that were verified, so the file is not read a second time for the
    // trace.
    fastestText = *read.bytes;
  }
  if (!fastest) {
    throw FatalError("quibroll: --ghost best: " + recordings.path().string() +
                     " holds no recording of a whole course that entered the best scores");
  }
  return traceGhost(scriptOf(fastestText, *fastest));
}

}  // namespace

GhostTrace loadGhost(const std::string& what, const std::filesystem::path& dataFolder) {
  // The two words are tested before any path, so a file called par must be given as ./par.
  if (what == "par") return parGhost();
  if (what == "best") return bestGhost(dataFolder);
  const FileBytes read = readGivenFile(what, VerifyLimits{}.largestRecording);
  if (!read.bytes) throw FatalError("quibroll: --ghost: " + read.error);
  GhostTrace trace = traceGhost(scriptOf(*read.bytes, what));
  if (trace.holes.empty()) throw FatalError("quibroll: --ghost " + what + ": it plays no hole to race");
  return trace;
}

}  // namespace quib
