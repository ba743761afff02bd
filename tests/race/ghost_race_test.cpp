// The ghost: its pusher and ball, hole by hole and frame by frame, where the
// ghost recording's own headless replay has them, and its verdict at each of
// the player's hole ends.
#include "race/ghost_race.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/course_watch.h"
#include "app/data_file_images.h"
#include "app/headless_replay.h"
#include "app/solver/demo_course.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/screen_picture.h"
#include "race/par_lines.h"
#include "race/race_overlay.h"
#include "support/test_machine.h"

namespace quib {
namespace {

using Poses = std::vector<HolePose>;

Script scriptOf(std::string_view text) {
  ParsedScript parsed = parseScript(text);
  if (!parsed.script) throw FatalError("a test script does not parse: " + parsed.error->message);
  return std::move(*parsed.script);
}

// The replay --verify runs, with a look at the game at each call.
class Watched final : public Platform {
 public:
  explicit Watched(Script script) : headless_(std::move(script), 3600 * kSecond) {}
  std::function<void(const Pc&)> look;
  void sync(Pc& pc) override {
    if (look) look(pc);
    headless_.sync(pc);
  }
  void waitForKey(Pc& pc) override {
    if (look) look(pc);
    headless_.waitForKey(pc);
  }
  void tone(const Tone&) override {}

 private:
  HeadlessReplay headless_;
};

// Runs the script as --verify does in a fresh folder, calling
// `look` at each of the game's calls.
void runHeadless(Script script, const std::function<void(const CourseWatch&, const Pc&)>& look,
                 CourseWatch::Events events = {}) {
  const std::filesystem::path folder = testing::TestMachine::freshDirectory();
  layDownDataFiles(folder, script.files);
  const Nanos clock = script.clock.value_or(12 * 3600 * kSecond);
  Watched platform(std::move(script));
  Pc pc(platform, PcSettings{clock, folder});
  CourseWatch watch(pc, std::move(events));
  platform.look = [&](const Pc& p) { look(watch, p); };
  try {
    watch.run();
  } catch (const RunEnded&) {
  }
  std::filesystem::remove_all(folder);
}

// The poses of each maze's first hole as the replay plays it: frame n is
// the pose when the n-th frame's delay runs (the frame count has moved).
std::map<int, Poses> replayedPoses(std::string_view recording) {
  std::map<int, Poses> poses;
  std::size_t holes = 0;
  std::int64_t startFrame = 0;
  int maze = 0;
  Poses* current = nullptr;
  runHeadless(scriptOf(recording), [&](const CourseWatch& watch, const Pc& pc) {
    if (watch.state() != Flow::Play) return;
    if (watch.holeStarts().size() != holes) {
      holes = watch.holeStarts().size();
      maze = watch.gameState().mazeNumber;
      startFrame = pc.framesRun();
      current = poses.contains(maze) ? nullptr : &poses[maze];
    }
    const auto frame = static_cast<std::size_t>(pc.framesRun() - startFrame);
    if (current != nullptr && frame == current->size())
      current->push_back(HolePose{watch.gameState().ball, watch.gameState().pusher});
  });
  return poses;
}

TEST(GhostRace, TheGhostStandsWhereItsOwnReplayHasItAtTheSameHoleFrame) {
  const std::string_view ghostRecording = demoCourse();
  const std::map<int, Poses> replayed = replayedPoses(ghostRecording);
  ASSERT_EQ(replayed.size(), 12u);
  const GhostTrace trace = traceGhost(scriptOf(ghostRecording));
  ASSERT_EQ(trace.holes.size(), 12u);

  // The player plays the par lines of three mazes, each its course's first
  // hole, from clocks and start keys of their own; the ghost runs from the
  // moment each hole starts.
  for (const int maze : {4, 6, 12}) {
    SCOPED_TRACE("maze " + std::to_string(maze));
    GhostRace race(trace);
    std::vector<std::optional<HolePose>> shown;
    runHeadless(scriptOf(parLines()[static_cast<std::size_t>(maze - 1)]), [&](const CourseWatch& watch, const Pc& pc) {
      if (!race.look(watch, pc)) return;
      ASSERT_EQ(race.follower().maze(), maze);
      ASSERT_EQ(race.follower().frame(), static_cast<std::int64_t>(shown.size()));
      shown.push_back(race.pose());
    });
    const Poses& expected = replayed.at(maze);
    ASSERT_FALSE(shown.empty());
    std::size_t compared = 0;
    for (std::size_t frame = 0; frame < shown.size(); ++frame) {
      if (frame < expected.size()) {
        ASSERT_TRUE(shown[frame].has_value()) << "frame " << frame;
        ASSERT_EQ(*shown[frame], expected[frame]) << "frame " << frame;
        ++compared;
      } else {
        // The ghost's hole has ended: it is no longer drawn.
        ASSERT_FALSE(shown[frame].has_value()) << "frame " << frame;
      }
    }
    EXPECT_GT(compared, 20u);
  }
}

struct VerdictCase {
  const char* name;
  std::string player;  // a script
  std::string ghost;
  std::vector<std::string> lines;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class GhostVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(GhostVerdicts, SayAheadOrBehindAtEachHolesEnd) {
  const VerdictCase& c = GetParam();
  GhostRace race(traceGhost(scriptOf(c.ghost)));
  std::vector<std::string> lines;
  CourseWatch::Events events;
  events.holeEnded = [&](const CourseRecord& course) { lines.push_back(race.holeEnded(course)); };
  runHeadless(
      scriptOf(c.player), [](const CourseWatch&, const Pc&) {}, std::move(events));
  EXPECT_EQ(lines, c.lines);
}

std::string par(int maze) { return std::string(parLines()[static_cast<std::size_t>(maze - 1)]); }

INSTANTIATE_TEST_SUITE_P(
    Holes, GhostVerdicts,
    ::testing::Values(
        // Maze 6 took the demo's course 16 s and its par line 12.
        VerdictCase{"AheadOfASlowerGhost",
                    par(6),
                    std::string(demoCourse()),
                    {"ghost hole=1 maze=6 time=12 ghost_time=16 ghost_end=in result=ahead by=4"}},
        VerdictCase{"BehindAFasterGhost",
                    std::string(demoCourse()).substr(0, std::string(demoCourse()).find("# hole 2")),
                    par(1),
                    // With no key left the ball of maze 12 rolls in by itself.
                    {"ghost hole=1 maze=1 time=39 ghost_time=17 ghost_end=in result=behind by=22",
                     "ghost hole=2 maze=12 time=11 ghost_time=- ghost_end=- result=none by=-"}},
        VerdictCase{"LevelWithItself",
                    par(9),
                    par(9),
                    {"ghost hole=1 maze=9 time=3 ghost_time=3 ghost_end=in result=level by=0"}},
        VerdictCase{"AMazeTheGhostNeverPlayed",
                    par(9),
                    par(6),
                    {"ghost hole=1 maze=9 time=3 ghost_time=- ghost_end=- result=none by=-"}}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST(GhostTrace, KeepsTheHolesItsKeysSteeredAndTheFirstOfEachMaze) {
  // A par line steers one hole; the game's next hole is its own, not the ghost's.
  const GhostTrace one = traceGhost(scriptOf(par(6)));
  ASSERT_EQ(one.holes.size(), 1u);
  EXPECT_EQ(one.holes[0].result.maze, 6);
  EXPECT_EQ(one.holes[0].result.time, "0:00:12");
  // The hole's first frame takes the start key the game drew, E here, then the line's own keys.
  ASSERT_GE(one.holes[0].keys.size(), 2u);
  EXPECT_EQ(one.holes[0].keys[0].name, "E");
  EXPECT_EQ(one.holes[0].keys[0].at, 0);
  EXPECT_EQ(one.holes[0].keys[1].name, "D");

  GhostTrace both = one;
  takeIn(both, traceGhost(scriptOf(demoCourse())));
  ASSERT_EQ(both.holes.size(), 12u);
  // Maze 6 stays the par line's; the others come from the course.
  EXPECT_EQ(both.holeOf(6)->result.time, "0:00:12");
  EXPECT_EQ(both.holeOf(1)->result.time, "0:00:39");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// A picture of the play screen's size in one colour.
Picture blank() { return Picture{320, 200, std::vector<std::uint8_t>(320 * 200 * 3, 0x11)}; }

std::size_t changedPixels(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  std::size_t changed = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto at = static_cast<std::size_t>((y * a.width + x) * 3);
      if (a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2]) ++changed;
    }
  }
  return changed;
}

// What the overlay draws, a few frames into the par line of maze 6 raced
// against itself: the ghost's outlines where its ball and pusher stand and
// nowhere else, the keys and the splits only when asked for.
TEST(RaceOverlay, DrawsTheGhostAroundItsPoseAndTheRestOnRequest) {
  RaceOverlay overlay(GhostRace(traceGhost(scriptOf(par(6)))), false);
  std::optional<Picture> atFrame30;
  std::optional<HolePose> pose;
  CourseWatch::Events events;
  events.holeEnded = [&](const CourseRecord& course) {
    EXPECT_EQ(overlay.holeEnded(course,
                                "split hole=1 maze=6 end=in time=12 course_time=12 best_maze=- "
                                "delta_maze=- best_course_at_hole=- delta_course=- pace=- sum_of_best=12 "
                                "new_best=yes"),
              "ghost hole=1 maze=6 time=12 ghost_time=12 ghost_end=in result=level by=0");
  };
  const CourseWatch* watched = nullptr;
  runHeadless(
      scriptOf(par(6)),
      [&](const CourseWatch& watch, const Pc& pc) {
        if (watched == nullptr) {
          overlay.watch(watch);
          watched = &watch;
        }
        overlay.look(pc);
        if (!atFrame30 && overlay.ghost()->follower().frame() == 30 && overlay.ghost()->follower().inHole()) {
          atFrame30 = blank();
          overlay.drawOver(*atFrame30);
          pose = overlay.ghost()->pose();
        }
      },
      std::move(events));
  ASSERT_TRUE(atFrame30.has_value());
  ASSERT_TRUE(pose.has_value());
  const Picture plain = blank();
  const auto near = [&](const Point& p) {
    return changedPixels(plain, *atFrame30, p.x - 1, p.y - 1, p.x + 9, p.y + 9);
  };
  EXPECT_GT(near(pose->ball), 4u);
  EXPECT_GT(near(pose->pusher), 4u);
  EXPECT_EQ(changedPixels(plain, *atFrame30, 0, 0, 320, 200), near(pose->ball) + near(pose->pusher))
      << "only the outlines are drawn (the ball and the pusher apart)";

  // After the hole: the verdict, then the keys and the splits on request.
  Picture after = blank();
  overlay.drawOver(after);
  EXPECT_GT(changedPixels(plain, after, 0, 88, 320, 104), 0u) << "the verdict";
  EXPECT_EQ(overlay.ghost()->verdict(), "LEVEL WITH THE GHOST");
  EXPECT_EQ(changedPixels(plain, after, 0, 10, 320, 40), 0u);
  overlay.toggleSplits();
  overlay.toggleKeys();
  EXPECT_TRUE(overlay.takeChange());
  Picture asked = blank();
  overlay.drawOver(asked);
  EXPECT_GT(changedPixels(plain, asked, 0, 10, 320, 40), 100u) << "the splits";
  EXPECT_GT(changedPixels(plain, asked, 232, 120, 320, 180), 100u) << "the keys";
  EXPECT_FALSE(overlay.keys().empty());
}

}  // namespace
}  // namespace quib
