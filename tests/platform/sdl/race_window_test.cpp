// The race in the window changes nothing of the game: a course played with
// the splits kept and shown, a ghost and the keys shown gives the same
// recording, byte for byte, and the same final state as the same keys
// without them.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/course_watch.h"
#include "app/data_file_images.h"
#include "app/script.h"
#include "app/verification.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "manual_window_clock.h"
#include "platform/sdl/sdl_platform.h"
#include "race/ghost_source.h"
#include "race/hole_splits.h"
#include "race/race_overlay.h"
#include "support/test_machine.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The folder's files, but the splits' own, by name.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != kSplitsFile && name != kSplitsLock) files[name] = readAll(entry.path());
  }
  return files;
}

SDL_Event keyDown(SDL_Keycode sym) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  return event;
}

// The six-hole demo course, closed a few seconds after its last key.
Script course() {
  std::string text = readAll(fs::path(QUIBROLL_SOURCE_DIR) / "demos/six_holes.script");
  const Script keys = parseScript(text).script.value();
  text += "at " + std::to_string(keys.end / kSecond + 5) + "\nquit\n";
  return parseScript(text).script.value();
}

// Plays the course in a window on a clock that passes only while the window
// waits, recording it; gives the recording.
std::string playInWindow(const fs::path& folder, RaceOverlay* race) {
  const Script script = course();
  fs::create_directories(folder);
  layDownDataFiles(folder, script.files);
  const fs::path recording = folder.parent_path() / (folder.filename().string() + ".txt");
  ManualWindowClock clock;
  WindowOptions options{script.clock, recording, script};
  options.recordFiles = takeDataFiles(folder);
  options.race = race;
  {
    SdlPlatform platform(std::move(options), clock);
    Pc pc(platform, PcSettings{platform.startOfDay(), folder});
    std::optional<HoleSplits> splits;
    CourseWatch::Events events;
    if (race != nullptr) {
      splits.emplace(nullptr, SplitsFolder(folder));
      events.holeEnded = [&](const CourseRecord& done) {
        splits->holeEnded(done);
        race->holeEnded(done, splits->lastLine());
      };
      // The player asks for the splits and the keys during the first hole.
      clock.at(ManualWindowClock::kStart + 20 * kSecond, keyDown(SDLK_F9));
      clock.at(ManualWindowClock::kStart + 21 * kSecond, keyDown(SDLK_F10));
    }
    CourseWatch watch(pc, std::move(events));
    if (race != nullptr) race->watch(watch);
    try {
      watch.run();
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
  return readAll(recording);
}

TEST(RaceWindow, TheSplitsAGhostAndTheKeysShownChangeNothingOfTheGame) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path top = testing::TestMachine::freshDirectory();
  const std::string plain = playInWindow(top / "plain", nullptr);
  RaceOverlay race(GhostRace(loadGhost("par", top)), false);
  const std::string raced = playInWindow(top / "raced", &race);

  EXPECT_TRUE(race.splitsShown());
  EXPECT_TRUE(race.keysShown());
  EXPECT_FALSE(race.keys().empty());
  EXPECT_FALSE(race.ghost()->verdict().empty());
  EXPECT_TRUE(fs::exists(top / "raced" / "quibroll-splits.txt"));
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(raced, plain);
  const Verification plainProof = verifyRecording(plain);
  const Verification racedProof = verifyRecording(raced);
  EXPECT_EQ(plainProof.result, Verification::Result::Finished) << plainProof.reason;
  EXPECT_EQ(racedProof.finalDigest, plainProof.finalDigest);
  // The game's own files are the same in both folders; the splits are beside them.
  EXPECT_EQ(filesIn(top / "raced"), filesIn(top / "plain"));
  fs::remove_all(top);
}

}  // namespace
}  // namespace quib
