/*
 * Drives the game as a state machine: each state's function runs until it can return the next
 * state, and the one Game passed along carries what they share.
 */
#include "flow/quibroll.h"

#include "flow/course_end.h"
#include "flow/exit_screen.h"
#include "flow/hole_sequence.h"
#include "flow/startup.h"
#include "host/pc.h"
#include "play/play_loop.h"
#include "state/game.h"

namespace quib {

Flow runFlowState(Game& game, Flow state) {
  switch (state) {
    case Flow::ProgramStart: return programStart(game);
    case Flow::RestartEntry: return restartEntry(game);
    case Flow::FirstHoleSetUp: return firstHoleSetUp(game);
    case Flow::HoleSetUp: return holeSetUp(game);
    case Flow::Play: return playHole(game);
    case Flow::TimeLimitEnd: return timeLimitEnd(game);
    case Flow::HoleEnd: return holeEnd(game);
    case Flow::CourseEnd: return courseEnd(game);
    case Flow::AnotherGamePrompt: return anotherGamePrompt(game);
    case Flow::ExitScreen: return exitScreen(game);
    case Flow::End: break;
  }
  // End has no function of its own; asking for it just gives End back.
  return Flow::End;
}

void runQuibRoll(Pc& pc) {
  // One Game serves every restart, so RestartEntry can read the restart marker left in its state.
  Game game(pc);
  Flow state = Flow::ProgramStart;
  while (state != Flow::End) state = runFlowState(game, state);
}

}  // namespace quib
