/*
 * Practises holes in a window, over and over. practiseInWindow lays out a scratch copy of the data
 * files, ties one PracticeKeys to the window and starts a new session for each hole practise hands
 * back, until it hands back none. Each round of practise first carries out what the keys ask, then
 * sets the title, then goes back, waits or plays one frame. The keys outlast the sessions, so
 * their state carries over from hole to hole.
 */
#include "platform/sdl/window_practice.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/data_file_images.h"
#include "app/given_files.h"
#include "app/scratch_folder.h"
#include "app/script.h"
#include "host/errors.h"
#include "practice/practice_keys.h"
#include "practice/practice_session.h"

namespace quib {

namespace {

// Held, Backspace goes back two frames at each of the game's frame times:
// twice as fast as the game went forward.
constexpr std::int64_t kRewindFrames = 2;
constexpr Nanos kRewindPause = 14 * kMillisecond;
// Paused or at an attempt's end the window still wakes this often.
constexpr Nanos kStandByPause = 100 * kMillisecond;

std::string titleOf(const PracticeSession& session, const PracticeKeys& keys, const std::string& note) {
  const PracticeHole& hole = session.start().hole;
  std::string title = "QuibRoll practice: maze " + std::to_string(hole.maze) + ", start " +
                      std::string(1, *hole.startKey) + ", " + session.holeTime();
  switch (session.outcome()) {
    case PracticeOutcome::Won: title += ", in! Any key again, Backspace back"; break;
    case PracticeOutcome::TimeUp: title += ", time is up. Any key again, Backspace back"; break;
    case PracticeOutcome::Forfeited: title += ", given up. Any key again, Backspace back"; break;
    default:
      if (keys.rewinding()) title += ", rewinding";
      if (keys.paused()) title += ", paused (Backspace back, Tab on, F10 go on)";
      break;
  }
  return note.empty() ? title : title + " - " + note;
}

// The line that stands, as a practice recording: its times count from the hole's start.
void writeRecording(const PracticeSession& session, const std::filesystem::path& file) {
  std::string text = headerLine() + practiceLine(session.start().hole);
  for (const KeyPress& key : session.keysPlayed()) text += keyLines(key);
  // A failed write is only reported on stderr, so it neither stops the practice nor hides how the
  // run ended.
  if (const std::optional<std::string> why = writeGivenFile(file, text)) {
    std::fprintf(stderr, "quibroll: the practice's recording %s cannot be written: %s\n", file.string().c_str(), why->c_str());
  }
}

// The practice menu of the window, a key each: maze 1 to 12 in turn, or the
// four start keys in turn.
PracticeHole nextHole(const PracticeHole& hole, bool maze) {
  // The search stops before the string's closing zero. Both choices wrap round: maze 12 gives 12 %
  // 12 + 1 = 1, and F, at index 3, gives (3 + 1) % 4 = 0, which is E.
  static constexpr char kKeys[] = "EDSF";
  if (maze) return PracticeHole{hole.maze % 12 + 1, hole.startKey};
  const char* at = std::find(kKeys, kKeys + 4, *hole.startKey);
  return PracticeHole{hole.maze, kKeys[(at - kKeys + 1) % 4]};
}

}  // namespace

std::optional<PracticeHole> practise(SdlPlatform& window, PracticeSession& session, PracticeKeys& keys) {
  // The hole begins now, however long the way to it took its PC.
  window.jumped(session.pc());
  std::string note;
  for (;;) {
    // All waiting requests are carried out before the next frame, each followed by jumped, since a
    // restart, a step or a load moves the session's PC.
    for (PracticeKeys::Request asked; keys.take(asked);) {
      using Kind = PracticeKeys::Request::Kind;
      switch (asked.kind) {
        case Kind::Restart: session.restart(); break;
        // The session has nothing to do here: the pause is read from keys.paused() further down.
        case Kind::Pause: break;
        case Kind::StepBack: session.stepBack(1); break;
        case Kind::StepOn: session.playFrame(); break;
        case Kind::Save:
          session.save(asked.slot);
          // Slots count from 0 in the code and from 1 in the title.
          note = "kept in slot " + std::to_string(asked.slot + 1);
          break;
        case Kind::Load:
          note = session.load(asked.slot) ? "slot " + std::to_string(asked.slot + 1) + " taken back"
                                          : "slot " + std::to_string(asked.slot + 1) + " holds nothing yet";
          break;
        case Kind::NextMaze: return nextHole(session.start().hole, true);
        case Kind::NextKey: return nextHole(session.start().hole, false);
      }
      window.jumped(session.pc());
    }
    window.setTitle(titleOf(session, keys, note));
    if (session.outcome() == PracticeOutcome::Quit) return std::nullopt;
    // Tested before the outcome, so that a finished attempt can still be rewound instead of
    // waiting for a restart.
    if (keys.rewinding()) {
      session.stepBack(kRewindFrames);
      window.standBy(session.pc(), kRewindPause);
    } else if (session.outcome() != PracticeOutcome::Playing) {
      if (window.standBy(session.pc(), kStandByPause)) session.restart();
    } else if (keys.paused()) {
      window.standBy(session.pc(), kStandByPause);
    } else {
      session.playFrame();
    }
  }
}

void practiseInWindow(const PracticeHole& hole, WindowOptions window, const std::filesystem::path& dataFolder,
                      const std::optional<std::filesystem::path>& recordTo) {
  const ScratchFolder scratch("quibroll-practice");
  layDownDataFiles(scratch.path(), takeDataFiles(dataFolder));
  PracticeKeys keys;
  // Set before the options are moved into the platform, which is declared after keys and so
  // destroyed before them.
  window.practice = &keys;
  SdlPlatform platform(std::move(window));
  std::optional<PracticeHole> next = hole;
  while (next) {
    PracticeSession session(platform, findPracticeStart(*next, scratch.path()));
    try {
      next = practise(platform, session, keys);
    } catch (const RunEnded&) {
      // RunEnded skips the write below, so the line of play is written here before the exception
      // travels on.
      if (recordTo) writeRecording(session, *recordTo);
      throw;
    }
    if (recordTo) writeRecording(session, *recordTo);
  }
}

}  // namespace quib
