// The first hole of a course, brought about by the game's own draws.
#include "practice/practice_start.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_file_images.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/game.h"

namespace quib {

namespace {

// The practice PC starts at noon and a few seconds: the hole's clock counts
// from its own start, so the time of day shows nowhere in the hole.
constexpr Nanos kNoon = 12 * 3600 * kSecond;
// The starts tried: a minute of whole seconds, then the same at quarters of one.
constexpr int kSecondsTried = 60;
constexpr int kQuartersTried = 4;

// Answers the game's questions on the way to its first hole, each a while
// after it is asked, as a player would.
class MenuPlatform final : public Platform {
 public:
  Flow state = Flow::ProgramStart;
  Nanos choicePause = kSecond;

  void sync(Pc&) override {}
  void waitForKey(Pc& pc) override {
    std::string key;
    Nanos pause = kSecond;
    switch (state) {
      case Flow::RestartEntry: key = "G"; break;  // the instructions
      case Flow::FirstHoleSetUp:
        key = "1";  // six mazes: the practice plays only the first
        pause = choicePause;
        break;
      case Flow::HoleSetUp: key = "Space"; break;
      default: throw std::logic_error("the game asked for a key on its way to the first hole where none is due");
    }
    pc.advanceTo(pc.now() + pause);
    KeyPress press = *keyFromName(key);
    press.stamp = pc.now();
    pc.keyBuffer().push(press);
  }
  void tone(const Tone&) override {}
};

// Runs the game's states from `game`'s present one up to `until`.
Flow runUntil(Game& game, MenuPlatform& platform, Flow until) {
  while (platform.state != until) {
    if (platform.state == Flow::End) throw std::logic_error("the game ended on its way to the first hole");
    platform.state = runFlowState(game, platform.state);
  }
  return platform.state;
}

}  // namespace

PracticeStart findPracticeStart(const PracticeHole& hole, const std::filesystem::path& folder) {
  // The player's files as they were when the practice began, laid down
  // again before every try, so that each try starts from the same files.
  const std::vector<DataFileImage> files = takeDataFiles(folder);
  for (int quarter = 0; quarter < kQuartersTried; ++quarter) {
    for (int second = 0; second < kSecondsTried; ++second) {
      const Nanos startOfDay = kNoon + second * kSecond + quarter * (kSecond / kQuartersTried);
      layDownDataFiles(folder, files);
      MenuPlatform platform;
      Pc pc(platform, PcSettings{startOfDay, folder});
      Game game(pc);
      // The maze order is drawn by the restart entry.
      runUntil(game, platform, Flow::FirstHoleSetUp);
      if (game.state.mazeOrder[1] != hole.maze) continue;
      GameSnapshot choice;
      takeSnapshot(game, choice);
      for (int pause = 1; pause <= kSecondsTried; ++pause) {
        restoreSnapshot(game, choice);
        platform.state = Flow::FirstHoleSetUp;
        platform.choicePause = pause * kSecond;
        runUntil(game, platform, Flow::Play);
        const char key = game.state.startKey.empty() ? '?' : game.state.startKey[0];
        if (hole.startKey && key != *hole.startKey) continue;
        PracticeStart start{PracticeHole{hole.maze, key}, startOfDay, folder, {}};
        takeSnapshot(game, start.snapshot);
        layDownDataFiles(folder, files);
        return start;
      }
    }
  }
  throw FatalError("quibroll: no start of the game within a minute gives a first hole of " + practiceHoleWords(hole));
}

}  // namespace quib
