#pragma once

namespace quib {

// SIGINT, SIGTERM and SIGHUP ask the game to stop. The platforms end the run
// at their next call into the host, between two file operations, so that no
// file is left half written and no temporary file is left behind; the run
// then ends with status 128 + the signal's number (130 for SIGINT, 143 for
// SIGTERM). A second such signal ends the program at once. SIGXFSZ is
// ignored, so that a file-size limit makes a write fail with its message.
void catchStopSignals();

// Ends the run (throws RunEnded) once a stop signal has come.
void endRunIfStopped();

// Waits until `fd` has something to read, or has come to its end; a stop
// signal meanwhile ends the run (throws RunEnded), as it ends every wait.
void waitToRead(int fd);

// Once the run is over there is nothing left to finish: a stop signal ends
// the program at once again, as it would any program.
void releaseStopSignals();

}  // namespace quib
