/*
 * Plays one practice hole without a window and prints a one-line result. The start is found from
 * scratch copies of the data files, and the script's times are then moved to that start. The
 * session steps frame by frame until the hole has an outcome or the platform throws RunEnded.
 */
#include "platform/headless/headless_practice.h"

#include <cstdio>
#include <string>

#include "app/data_file_images.h"
#include "app/scratch_folder.h"
#include "host/errors.h"
#include "platform/headless/headless_platform.h"
#include "practice/practice_digest.h"
#include "practice/practice_session.h"

namespace quib {

namespace {

const char* outcomeName(PracticeOutcome outcome) {
  switch (outcome) {
    case PracticeOutcome::Won: return "won";
    case PracticeOutcome::TimeUp: return "time-up";
    case PracticeOutcome::Forfeited: return "forfeited";
    case PracticeOutcome::Quit: return "quit";
    // A hole still in play when the run stops is reported as "ended".
    case PracticeOutcome::Playing: break;
  }
  return "ended";
}

}  // namespace

int runHeadlessPractice(const PracticeHole& hole, Script script, const std::filesystem::path& dataFolder) {
  // The player's files are copied, and a script's file lines laid over the
  // copies: the data folder is never written.
  const ScratchFolder scratch("quibroll-practice");
  layDownDataFiles(scratch.path(), takeDataFiles(dataFolder));
  layDownDataFiles(scratch.path(), script.files);
  const PracticeStart start = findPracticeStart(hole, scratch.path());
  const Nanos holeBegins = start.snapshot.pc.now;
  // Script times count from the hole's start, but the platform compares them with the emulated
  // clock: if the hole begins at 40 s, a command at 2 s moves to 42 s.
  for (ScriptCommand& command : script.commands) command.at += holeBegins;
  script.end += holeBegins;
  HeadlessPlatform platform(std::move(script), false);
  PracticeSession session(platform, start);
  try {
    while (session.playFrame() == PracticeOutcome::Playing) {
    }
  } catch (const RunEnded& end) {
    // Status 0, as when the script is used up, still gets its result line; any other goes on to
    // the caller, with nothing printed.
    if (end.status != 0) throw;
  }
  std::printf("practice maze=%d key=%c outcome=%s time=%s frames=%lld digest=%s\n", start.hole.maze,
              *start.hole.startKey, outcomeName(session.outcome()), session.holeTime().c_str(),
              static_cast<long long>(session.frame()), practiceDigest(session.pc()).c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace quib
