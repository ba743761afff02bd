#pragma once

namespace quib {

struct CommandLine;

// quibroll --solve FILE: solves the course, printing each hole as it is won
// and the total, and writes the script. Returns the exit status.
int solveCommand(const CommandLine& options);

}  // namespace quib
