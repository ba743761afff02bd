#pragma once

namespace quib {

// The states of the game. Each is a function that runs until it knows the
// next state and returns it; runQuibRoll calls them one after another.
enum class Flow {
  ProgramStart,
  RestartEntry,
  FirstHoleSetUp,
  HoleSetUp,
  Play,
  TimeLimitEnd,
  HoleEnd,
  CourseEnd,
  AnotherGamePrompt,
  ExitScreen,
  End,
};

}  // namespace quib
