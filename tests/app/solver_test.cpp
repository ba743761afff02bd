#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/script.h"
#include "app/script_player.h"
#include "app/solver/course_solver.h"
#include "app/solver/demo_course.h"
#include "app/solver/lost_hole.h"
#include "app/verification.h"
#include "flow/quibroll.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/game.h"
#include "state/game_snapshot.h"
#include "support/test_machine.h"
#include "widgets/time_strings.h"

namespace quib {
namespace {

constexpr Nanos kNoon = 12 * 3600 * kSecond;

// A script played as the headless runner plays it: each command at the first
// host call at or after its time, the waits for a key jumping to the next
// command. The run ends when the game waits for a key that the script no
// longer has.
class ReplayPlatform final : public Platform {
 public:
  explicit ReplayPlatform(Script script) : player_(std::move(script), {}) {}
  void sync(Pc& pc) override { player_.runDue(pc); }
  void waitForKey(Pc& pc) override {
    for (;;) {
      player_.runDue(pc);
      if (!pc.keyBuffer().empty()) return;
      const auto next = player_.nextCommandTime();
      if (!next) throw ScriptUsedUp{};
      pc.advanceTo(*next);
    }
  }
  void tone(const Tone&) override {}

  struct ScriptUsedUp {};

 private:
  ScriptPlayer player_;
};

struct Replay {
  std::vector<std::string> holeTimes;  // m:ss of each hole whose ball dropped in
  std::string bestScoresFile;
};

// Replays a script in a fresh data folder from program start.
Replay replay(const std::string& text) {
  const ParsedScript parsed = parseScript(text);
  if (!parsed.script) {
    ADD_FAILURE() << "the script does not parse: line " << parsed.error->line << ": " << parsed.error->message;
    return {};
  }
  const std::filesystem::path folder = testing::TestMachine::freshDirectory();
  Replay result;
  {
    ReplayPlatform platform(*parsed.script);
    Pc pc(platform, PcSettings{parsed.script->clock.value_or(kNoon), folder});
    Game game(pc);
    Flow state = Flow::ProgramStart;
    try {
      while (state != Flow::End) {
        const Flow next = runFlowState(game, state);
        if (state == Flow::Play && next == Flow::HoleEnd) {
          std::string elapsed;
          ELAPSED(game.state.holeStartTime, game.state.lastClockReading, elapsed);
          result.holeTimes.push_back(elapsed.substr(4));
        }
        state = next;
      }
    } catch (const ReplayPlatform::ScriptUsedUp&) {
    }
  }
  std::ifstream scores(folder / "QUIBROLL.DAT", std::ios::binary);
  std::stringstream bytes;
  bytes << scores.rdbuf();
  result.bestScoresFile = bytes.str();
  scores.close();  // Windows removes no file that is open
  std::filesystem::remove_all(folder);
  return result;
}

std::vector<std::string> timesOf(const SolvedCourse& course) {
  std::vector<std::string> times;
  for (const SolvedHole& hole : course.holes) times.push_back(hole.time);
  return times;
}

// A short search wins the first two holes of courses that begin with
// different mazes (2 and 11 are never won without steering), and the script
// it writes plays them again to the same hole times.
TEST(Solver, WinsTheFirstHolesOfDifferentMazesAndItsScriptReplaysThem) {
  struct Case {
    int startSecond;
    int firstMaze;
  };
  const Case cases[] = {{2, 2}, {15, 11}, {19, 12}};
  std::vector<int> mazes;
  for (const Case& c : cases) {
    CourseRequest request;
    request.startOfDay = kNoon + c.startSecond * kSecond;
    request.holes = 2;
    // Bounded by the beam's width, not by time, so that the search is the
    // same on every machine.
    request.limits.seconds = 600;
    request.limits.widestBeam = 64;
    request.limits.jobs = 2;
    const SolvedCourse solved = solveCourse(request);
    ASSERT_EQ(solved.holes.size(), 2u);
    EXPECT_EQ(solved.holes[0].maze, c.firstMaze);
    for (const SolvedHole& hole : solved.holes) {
      EXPECT_TRUE(hole.won) << "maze " << hole.maze;
      mazes.push_back(hole.maze);
    }
    EXPECT_TRUE(solved.total.empty()) << "two holes of six are not a course";
    EXPECT_EQ(replay(solved.script).holeTimes, timesOf(solved)) << solved.script;
  }
  std::sort(mazes.begin(), mazes.end());
  EXPECT_GE(std::unique(mazes.begin(), mazes.end()) - mazes.begin(), 5) << "the cases should play different mazes";
}

// A search bounded by the beam's width, not by time, so that it is the same
// on every machine.
SearchLimits boundedByTheBeam(int widest) {
  SearchLimits limits;
  limits.seconds = 600;
  limits.widestBeam = widest;
  limits.jobs = 2;
  return limits;
}

int secondsOf(const std::string& time) {  // m:ss or h:mm:ss
  int seconds = 0;
  std::size_t from = 0;
  for (std::size_t colon = time.find(':'); from <= time.size(); colon = time.find(':', from)) {
    seconds = seconds * 60 + std::stoi(time.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return seconds;
}

// The course menu is answered with the length asked for: the course the
// game set up, and the one that --verify replays from the script, have it.
TEST(Solver, AnswersTheCourseMenuWithTheLengthAskedFor) {
  for (const int length : {6, 12}) {
    SCOPED_TRACE(std::to_string(length) + " holes");
    CourseRequest request;
    request.startOfDay = kNoon + 5 * kSecond;  // maze 9 first
    request.courseLength = length;
    request.holes = 1;
    request.limits = boundedByTheBeam(16);
    const SolvedCourse solved = solveCourse(request);
    EXPECT_EQ(solved.courseLength, length);
    ASSERT_EQ(solved.holes.size(), 1u);
    EXPECT_TRUE(solved.holes[0].won);
    const Verification verified = verifyRecording(headerLine() + solved.script);
    EXPECT_EQ(verified.course.length, length);
  }
}

// A whole course the solver won verifies as finished: every hole of the
// length asked for, with the mazes and times the solver gave, no forfeit,
// the total it gave and its initials in the best scores.
TEST(Solver, AWholeSolvedCourseVerifiesAsTheCourseItReported) {
  CourseRequest request;
  request.startOfDay = kNoon + 5 * kSecond;
  request.limits = boundedByTheBeam(16);
  const SolvedCourse solved = solveCourse(request);
  ASSERT_EQ(solved.holes.size(), 6u);
  for (const SolvedHole& hole : solved.holes) EXPECT_TRUE(hole.won) << "maze " << hole.maze;
  ASSERT_FALSE(solved.total.empty());

  const Verification verified = verifyRecording(headerLine() + solved.script);
  EXPECT_EQ(verified.result, Verification::Result::Finished) << verified.reason;
  const CourseRecord& course = verified.course;
  EXPECT_EQ(course.length, 6);
  EXPECT_TRUE(course.finished);
  ASSERT_EQ(course.holes.size(), solved.holes.size());
  for (std::size_t i = 0; i < course.holes.size(); ++i) {
    EXPECT_EQ(course.holes[i].maze, solved.holes[i].maze) << "hole " << i + 1;
    EXPECT_EQ(secondsOf(course.holes[i].time), secondsOf(solved.holes[i].time)) << "hole " << i + 1;
  }
  EXPECT_EQ(course.forfeits(), 0);
  EXPECT_EQ(secondsOf(course.total), secondsOf(solved.total));
  EXPECT_TRUE(course.qualified);
  EXPECT_TRUE(course.enteredBestScores);
  EXPECT_EQ(course.initials, "SOL");
}

// The script stops at the last key the holes need: no quit, nothing after
// the last steering key, so that it can be carried on.
TEST(Solver, TheScriptEndsWithTheLastKeyItNeeds) {
  CourseRequest request;
  request.startOfDay = kNoon + 5 * kSecond;  // maze 9 first
  request.holes = 1;
  request.limits.widestBeam = 32;
  const SolvedCourse solved = solveCourse(request);
  ASSERT_TRUE(solved.holes.at(0).won);
  EXPECT_EQ(solved.script.rfind("clock 12:00:05.00\n", 0), 0u) << solved.script;
  EXPECT_EQ(solved.script.find("quit"), std::string::npos);
  const std::string last = solved.script.substr(solved.script.rfind("key "));
  EXPECT_TRUE(last == "key E\n" || last == "key D\n" || last == "key S\n" || last == "key F\n") << last;
}

// The first hole of a course from `startOfDay`, at its first frame: the
// instructions, the six-hole course and the start key each a second apart.
GameSnapshot firstHoleStart(Game& game, testing::TestPlatform& platform) {
  platform.press('G', 34, 20 * kSecond);
  platform.press('1', 0, 21 * kSecond);
  platform.press(' ', 0, 22 * kSecond);
  Flow state = Flow::ProgramStart;
  while (state != Flow::Play) state = runFlowState(game, state);
  GameSnapshot start;
  takeSnapshot(game, start);
  return start;
}

// A line searched again from points along it is never slower than the line
// it was given, and its keys, pressed as a course presses them, end the hole
// at the hole clock and after the emulated time it reports. On maze 6 a beam
// twice as wide as the one that found the line finds a faster one.
TEST(Solver, ARefinedLineIsNeverSlowerAndPlaysToTheTimeItReports) {
  struct Case {
    int startSecond;
    int maze;
    bool fasterFound;
  };
  const Case cases[] = {{17, 6, true}, {2, 2, false}, {15, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("maze " + std::to_string(c.maze));
    testing::TestMachine machine(kNoon + c.startSecond * kSecond);
    Game game(machine.pc);
    const GameSnapshot start = firstHoleStart(game, machine.platform);
    ASSERT_EQ(game.state.mazeNumber, c.maze);

    SearchLimits narrow;
    narrow.seconds = 600;
    narrow.jobs = 2;
    narrow.widestBeam = 16;
    narrow.refinePoints = 0;
    const HolePlan line = searchHole(start, narrow);
    ASSERT_TRUE(line.won);
    SearchLimits wider = narrow;
    wider.widestBeam = 32;
    wider.refinePoints = 10;
    const HolePlan refined = refineHole(start, line, wider);
    ASSERT_TRUE(refined.won);
    EXPECT_FALSE(beats(line, refined)) << line.clockSeconds << " s became " << refined.clockSeconds << " s";
    if (c.fasterFound) {
      EXPECT_TRUE(beats(refined, line)) << "still " << line.length << " ns";
    }

    restoreSnapshot(game, start);
    const Flow after = playPlan(game, refined, [&](char key) {
      KeyPress press = *keyFromName(std::string(1, key));
      press.stamp = game.pc.now();
      game.pc.keyBuffer().push(press);
    });
    EXPECT_EQ(after, Flow::HoleEnd);
    EXPECT_EQ(game.state.forfeitFlag, 0);
    std::string elapsed;
    ELAPSED(game.state.holeStartTime, game.state.lastClockReading, elapsed);
    EXPECT_EQ(std::stoi(elapsed.substr(3, 2)) * 60 + std::stoi(elapsed.substr(6, 2)), refined.clockSeconds) << elapsed;
    EXPECT_EQ(game.pc.now() - start.pc.now, refined.length);
  }
}

// Maze 6 with the ball heading up and to the right from its start and the
// pusher sent left: how the last hole of a twelve-hole course from 23:59:53
// begins. The ball then circles on the right, beyond the walls from the
// pusher, and never reaches the hole by itself.
GameSnapshot maze6WithItsBallCircling() {
  CourseRequest request;
  request.startOfDay = kNoon + 17 * kSecond;
  GameSnapshot start = firstHoleStart(request);
  EXPECT_EQ(start.state.mazeNumber, 6);
  start.state.ballDx = 1;
  start.state.ballDy = -1;
  start.state.startKey = start.state.key = "S";
  return start;
}

// The pusher has to find its way round the rings to the circling ball,
// which a pusher kept merely near the ball as the crow flies never does.
TEST(Solver, SteersThePusherRoundTheWallsToABallBeyondThem) {
  const GameSnapshot start = maze6WithItsBallCircling();
  testing::TestMachine machine;
  Game game(machine.pc);
  restoreSnapshot(game, start);
  EXPECT_EQ(playPlan(game, HolePlan{}, [](char) {}), Flow::TimeLimitEnd) << "the ball alone should not win";

  SearchLimits limits = boundedByTheBeam(16);
  limits.refinePoints = 0;
  const HolePlan plan = searchHole(start, limits);
  ASSERT_TRUE(plan.won);
  EXPECT_LT(plan.clockSeconds, 60);
  restoreSnapshot(game, start);
  const Flow after = playPlan(game, plan, [&](char key) {
    KeyPress press = *keyFromName(std::string(1, key));
    press.stamp = game.pc.now();
    game.pc.keyBuffer().push(press);
  });
  EXPECT_EQ(after, Flow::HoleEnd);
}

// The search over the key times of the best line never makes it worse, and
// the line it gives plays to the length it reports. After a single narrow
// kind of beam (so that the case does not hang on the kinds the search has)
// it ends these two lines sooner: by three frames on maze 3 from 12:00:04,
// and from 0:18 to 0:11 on maze 5 from 12:00:13.
TEST(Solver, TheSearchOverTheKeyTimesNeverLosesAndPlaysToItsTime) {
  struct Case {
    int startSecond;
    int maze;
  };
  const Case cases[] = {{4, 3}, {13, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("maze " + std::to_string(c.maze));
    CourseRequest request;
    request.startOfDay = kNoon + c.startSecond * kSecond;
    const GameSnapshot start = firstHoleStart(request);
    ASSERT_EQ(start.state.mazeNumber, c.maze);
    SearchLimits limits = boundedByTheBeam(16);
    limits.beams = {BeamKind{4, 8}};
    limits.keyTimePasses = 0;
    const HolePlan beams = searchHole(start, limits);
    limits.keyTimePasses = 8;
    const HolePlan timed = searchHole(start, limits);
    ASSERT_TRUE(beams.won);
    ASSERT_TRUE(timed.won);
    EXPECT_FALSE(beats(beams, timed));
    for (const PlayKey& key : timed.keys) EXPECT_NE(std::string_view("EDSF").find(key.key), std::string_view::npos);
    EXPECT_TRUE(beats(timed, beams)) << timed.frames << " frames, from " << beams.frames << "; " << timed.clockSeconds
                                     << " s from " << beams.clockSeconds << "; " << timed.length << " from "
                                     << beams.length;

    testing::TestMachine machine;
    Game game(machine.pc);
    restoreSnapshot(game, start);
    const Flow after = playPlan(game, timed, [&](char key) {
      KeyPress press = *keyFromName(std::string(1, key));
      press.stamp = game.pc.now();
      game.pc.keyBuffer().push(press);
    });
    EXPECT_EQ(after, Flow::HoleEnd);
    EXPECT_EQ(game.pc.now() - start.pc.now, timed.length);
  }
}

// Maze 8's hole lies below a bar four pixels thin. A ball bouncing off the
// pusher at its side reads no probe below it in that frame, and the pusher
// stands still while the ball bounces, so a ball held that way runs down
// through the bar: from 10:17:13.67 the search wins in 0:03 bounded by a
// beam of 16, where its other beams alone take 0:04 or more.
std::vector<BeamKind> withoutHolds() {
  std::vector<BeamKind> kinds;
  for (const BeamKind& kind : SearchLimits{}.beams) {
    if (kind.holdsAhead == 0) kinds.push_back(kind);
  }
  return kinds;
}

TEST(Solver, HoldsTheBallAtMaze8sBarToSinkItThrough) {
  CourseRequest request;
  request.startOfDay = (10 * 3600 + 17 * 60 + 13) * kSecond + 670 * kMillisecond;
  const GameSnapshot start = firstHoleStart(request);
  ASSERT_EQ(start.state.mazeNumber, 8);
  struct Case {
    const char* beams;
    std::vector<BeamKind> kinds;
    int atMost;
    int atLeast;
  };
  const Case cases[] = {
      {"through the bar", withoutHolds(), 60, 4},
      {"held at the bar", SearchLimits{}.beams, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beams);
    SearchLimits limits = boundedByTheBeam(16);
    limits.beams = c.kinds;
    limits.keyTimePasses = 0;
    const HolePlan plan = searchHole(start, limits);
    ASSERT_TRUE(plan.won);
    EXPECT_LE(plan.clockSeconds, c.atMost);
    EXPECT_GE(plan.clockSeconds, c.atLeast);

    testing::TestMachine machine;
    Game game(machine.pc);
    restoreSnapshot(game, start);
    EXPECT_EQ(playPlan(game, plan,
                       [&](char key) {
                         KeyPress press = *keyFromName(std::string(1, key));
                         press.stamp = game.pc.now();
                         game.pc.keyBuffer().push(press);
                       }),
              Flow::HoleEnd);
  }
}

// A hole is shown lost only where nothing the player does can touch the
// ball: the circling ball of maze 6 can be reached round the rings, but not
// by a pusher walled into its corner. Where the walls move, or on a hole
// the search wins, nothing is shown.
TEST(Solver, ShowsAHoleLostOnlyWhereThePusherCanNeverReachTheBall) {
  GameSnapshot start = maze6WithItsBallCircling();
  EXPECT_EQ(whyNoLineWins(start), std::nullopt);
  for (int along = 0; along <= 41; ++along) {
    for (int across = 40; across <= 41; ++across) {
      start.pc.play.setPixel(across, along, 2);
      start.pc.play.setPixel(along, across, 2);
    }
  }
  const std::optional<std::string> why = whyNoLineWins(start);
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("the pusher can never reach the ball"), std::string::npos) << *why;

  struct Case {
    int startSecond;
    int maze;
  };
  for (const Case c : {Case{19, 12}, Case{5, 9}}) {  // walls that move; a hole won in other tests
    CourseRequest request;
    request.startOfDay = kNoon + c.startSecond * kSecond;
    const GameSnapshot other = firstHoleStart(request);
    ASSERT_EQ(other.state.mazeNumber, c.maze);
    EXPECT_EQ(whyNoLineWins(other), std::nullopt) << "maze " << c.maze;
  }
}

std::string committed(const char* name) {
  std::ifstream file(std::filesystem::path(QUIBROLL_SOURCE_DIR) / "demos" / name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A committed course replays to every hole won, a real qualifying total and
// the initials at the top of the best scores.
void expectWonCourse(const std::string& script, std::size_t holes) {
  const Replay played = replay(script);
  ASSERT_EQ(played.holeTimes.size(), holes);
  int seconds = 0;
  for (const std::string& time : played.holeTimes) {
    seconds += 60 * std::stoi(time.substr(0, 1)) + std::stoi(time.substr(2));
  }
  char total[16];
  std::snprintf(total, sizeof total, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  EXPECT_LT(seconds, 8 * 60) << "the holes should take far less than one expired hole";
  EXPECT_EQ(played.bestScoresFile.substr(0, played.bestScoresFile.find('\r')),
            std::string("SOL,") + total + (holes == 6 ? ", 6 " : ", 12 "));
}

TEST(Solver, TheCommittedSixHoleCourseMakesTheBestScores) {
  const std::string script = committed("six_holes.script");
  ASSERT_FALSE(script.empty()) << "demos/six_holes.script is missing";
  expectWonCourse(script, 6);
}

// docs/par.md: the best first hole found for every maze, as committed scripts.
TEST(Solver, TheCommittedParScriptsWinTheirMazeInTheirTime) {
  const char* const times[] = {"0:17", "0:03", "0:11", "0:34", "0:04", "0:12",
                               "0:05", "0:02", "0:03", "0:04", "0:04", "0:05"};
  for (int maze = 1; maze <= 12; ++maze) {
    char name[32];
    std::snprintf(name, sizeof name, "par/maze-%02d.script", maze);
    SCOPED_TRACE(name);
    const std::string script = committed(name);
    ASSERT_FALSE(script.empty());
    EXPECT_NE(script.find("# hole 1, maze " + std::to_string(maze) + ","), std::string::npos);
    EXPECT_EQ(replay(script).holeTimes, std::vector<std::string>{times[maze - 1]});
  }
}

// --demo plays the committed twelve-hole course, built into the program.
TEST(Solver, TheDemoIsTheCommittedTwelveHoleCourseAndWinsEveryHole) {
  const std::string script = committed("twelve_holes.script");
  ASSERT_FALSE(script.empty()) << "demos/twelve_holes.script is missing";
  EXPECT_EQ(std::string(demoCourse()), script);
  expectWonCourse(std::string(demoCourse()), 12);
}

}  // namespace
}  // namespace quib
