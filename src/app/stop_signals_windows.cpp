// Stop signals on Windows: Ctrl+C and Ctrl+Break in the console ask the
// game to stop as SIGINT does (status 130), the console closed or the
// player's session ending as SIGHUP does (129). Windows ends the program
// soon after its console closes, so the handler holds that end off until
// the run has finished its files (or a few seconds have passed).
#include <windows.h>

#include <csignal>

#include "app/stop_signals.h"
#include "host/errors.h"

namespace quib {

namespace {

constexpr int kInterrupt = 2;  // SIGINT's number, as the exit status tells it
constexpr int kHangUp = 1;     // SIGHUP's
constexpr DWORD kLongestWaitForTheFiles = 4000;

volatile LONG stopRequest = 0;
HANDLE runOver = nullptr;  // set once the run no longer needs the handler

BOOL WINAPI askToStop(DWORD event) {
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  // The player insists: the default action, at once.
  if (InterlockedCompareExchange(&stopRequest, closing ? kHangUp : kInterrupt, 0) != 0) return FALSE;
  if (closing && runOver != nullptr) WaitForSingleObject(runOver, kLongestWaitForTheFiles);
  return TRUE;
}

}  // namespace

void catchStopSignals() {
  if (runOver == nullptr) runOver = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(runOver);
  SetConsoleCtrlHandler(askToStop, TRUE);
}

void releaseStopSignals() {
  SetConsoleCtrlHandler(askToStop, FALSE);
  if (runOver != nullptr) SetEvent(runOver);
}

void endRunIfStopped() {
  if (const LONG signal = stopRequest; signal != 0) {
    if (runOver != nullptr) SetEvent(runOver);
    throw RunEnded{128 + static_cast<int>(signal), ""};
  }
}

// A console or a pipe is read as it comes; a stop meanwhile ends the run at
// the next read's end.
void waitToRead(int /*fd*/) { endRunIfStopped(); }

}  // namespace quib
