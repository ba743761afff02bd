#pragma once

namespace quib {

// SIGINT, SIGTERM and SIGHUP ask the game to stop. The platforms end the run
// at their next call into the host, between two file operations, so that no
// file is left half written and no temporary file is left behind; the run
// then ends with status 128 + the signal's number (130 for SIGINT, 143 for
// SIGTERM). A second such signal ends the program at once.
void catchStopSignals();

// The signal that asked the game to stop, or 0.
int stopSignal();

// Ends the run (throws RunEnded) once a stop signal has come.
void endRunIfStopped();

}  // namespace quib
