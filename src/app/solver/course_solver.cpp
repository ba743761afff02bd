// A course played from program start by the solver: the menus answered a
// second after they ask, every hole steered by the keys its search found,
// every key written down as the script that plays the course again.
#include "app/solver/course_solver.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "app/scratch_folder.h"
#include "app/script.h"
#include "app/solver/lost_hole.h"
#include "app/stop_signals.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/game.h"
#include "state/game_snapshot.h"
#include "widgets/time_strings.h"

namespace quib {

namespace {

// How long after the game asks the solver answers a menu or a prompt.
constexpr Nanos kMenuPause = kSecond;

// The game's waits for a key are answered by the solver; time runs only as
// the game makes it run.
class SolverPlatform final : public Platform {
 public:
  std::function<void(Pc&)> answer;

  void sync(Pc&) override { endRunIfStopped(); }
  void waitForKey(Pc& pc) override {
    answer(pc);
    if (pc.keyBuffer().empty()) throw std::logic_error("the solver gave no key");
  }
  void tone(const Tone&) override {}
};

// One run of the game from program start, with every key written down.
class SolverRun {
 public:
  SolverRun(const CourseRequest& request, Nanos courseChoiceDelay)
      : request_(request),
        choiceDelay_(courseChoiceDelay),
        pc_(platform_, PcSettings{request.startOfDay, folder_.path()}),
        game_(pc_) {
    platform_.answer = [this](Pc& pc) { answerMenu(pc); };
    script_ = clockLine(request.startOfDay);
  }

  // Runs the states of the game up to the next hole's play, or to the
  // another-game prompt; false there.
  bool toNextHole() {
    while (state_ != Flow::Play) {
      if (state_ == Flow::AnotherGamePrompt || state_ == Flow::End) return false;
      state_ = runFlowState(game_, state_);
    }
    return true;
  }

  void press(KeyPress key) {
    key.stamp = pc_.now();
    pc_.keyBuffer().push(key);
    script_ += keyLines(key);
  }

  void comment(const std::string& text) { script_ += "# " + text + "\n"; }

  Game& game() { return game_; }
  Flow state() const { return state_; }
  void setState(Flow state) { state_ = state; }
  std::string& script() { return script_; }

 private:
  void answerMenu(Pc& pc) {
    Nanos pause = kMenuPause;
    char key = ' ';
    switch (state_) {
      case Flow::RestartEntry: key = 'G'; break;  // the instructions
      case Flow::FirstHoleSetUp:
        key = request_.courseLength == 12 ? '2' : '1';
        pause = choiceDelay_;
        break;
      case Flow::HoleSetUp:
      case Flow::HoleEnd: key = ' '; break;
      case Flow::CourseEnd:
        if (initialsGiven_ >= request_.initials.size())
          throw std::logic_error("the best scores asked for more initials");
        key = request_.initials[initialsGiven_++];
        break;
      default: throw std::logic_error("the game asked the solver for a key it has no answer for");
    }
    pc.advanceTo(pc.now() + pause);
    press(*keyFromName(key == ' ' ? std::string("Space") : std::string(1, key)));
  }

  const CourseRequest& request_;
  Nanos choiceDelay_;
  SolverPlatform platform_;
  ScratchFolder folder_{"quibroll-solve"};
  Pc pc_;
  Game game_;
  Flow state_ = Flow::ProgramStart;
  std::string script_;
  std::size_t initialsGiven_ = 0;
};

// The pause at the course choice that makes the first hole start with the
// wanted key: tried a second at a time over a minute of the clock.
Nanos choiceDelayFor(const CourseRequest& request) {
  if (!request.firstStartKey) return kMenuPause;
  for (int seconds = 1; seconds <= 60; ++seconds) {
    SolverRun trial(request, seconds * kSecond);
    if (trial.toNextHole() && trial.game().state.startKey == std::string(1, *request.firstStartKey)) {
      return seconds * kSecond;
    }
  }
  throw FatalError(std::string("quibroll: no pause at the course choice starts the first hole with ") +
                   *request.firstStartKey);
}

std::string minutesAndSeconds(const std::string& elapsed) { return elapsed.size() == 8 ? elapsed.substr(4) : elapsed; }

}  // namespace

SolvedCourse solveCourse(const CourseRequest& request, const CourseReport& report) {
  SolverRun run(request, choiceDelayFor(request));
  const int wanted = request.holes.value_or(request.courseLength);
  SolvedCourse solved;
  run.comment("A course solved by quibroll --solve. It replays in a fresh data folder:");
  run.comment("  quibroll --headless --script FILE, or in a window: quibroll --script FILE");
  while (static_cast<int>(solved.holes.size()) < wanted && run.toNextHole()) {
    Game& game = run.game();
    SolvedHole hole;
    hole.number = game.state.holeNumber;
    hole.maze = game.state.mazeNumber;
    hole.startKey = game.state.startKey.empty() ? '?' : game.state.startKey[0];

    solved.courseLength = game.state.endOfCourseIndex == 13 ? 12 : 6;
    GameSnapshot start;
    takeSnapshot(game, start);
    const auto began = std::chrono::steady_clock::now();
    SearchReport progress;
    if (report.searching) progress = [&](const SearchProgress& p) { report.searching(hole.number, p); };
    const HolePlan plan = searchHole(start, request.limits, progress);
    hole.searchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    run.comment("hole " + std::to_string(hole.number) + ", maze " + std::to_string(hole.maze) + ", start key " +
                hole.startKey);
    const Flow after = playPlan(game, plan, [&](char key) { run.press(*keyFromName(std::string(1, key))); });
    std::string elapsed;
    ELAPSED(game.state.holeStartTime, game.state.lastClockReading, elapsed);
    hole.won = after == Flow::HoleEnd && game.state.forfeitFlag == 0;
    hole.time = minutesAndSeconds(elapsed);
    hole.keys = static_cast<int>(plan.keys.size());
    if (!hole.won) {
      hole.whyLost = whyNoLineWins(start).value_or(
          "no line that wins it was found in the time searched; more --seconds or a wider --beam may find one");
    }
    solved.holes.push_back(hole);
    if (report.holeDone) report.holeDone(hole);
    run.setState(after);
  }
  if (wanted == request.courseLength && static_cast<int>(solved.holes.size()) == wanted) {
    run.toNextHole();  // the course end and the initials
    const std::string& total = run.game().state.courseTotal;
    solved.total = total.size() == 8 ? total.substr(1) : total;
  }
  solved.script = std::move(run.script());
  return solved;
}

GameSnapshot firstHoleStart(const CourseRequest& request) {
  SolverRun run(request, choiceDelayFor(request));
  if (!run.toNextHole()) throw std::logic_error("the course ended before its first hole");
  GameSnapshot start;
  takeSnapshot(run.game(), start);
  return start;
}

}  // namespace quib
