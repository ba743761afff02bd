#include "app/stop_signals.h"

#include <signal.h>

#include "host/errors.h"

namespace quib {

namespace {

volatile sig_atomic_t stopRequest = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void askToStop(int signal) {
  if (stopRequest != 0) {
    // The player insists: the default action, at once.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
    return;
  }
  stopRequest = signal;
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = askToStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // A write past the limit on file sizes is a failed write, told with its
  // message like a full disk, instead of the end of the program without a word.
  ::signal(SIGXFSZ, SIG_IGN);
}

void releaseStopSignals() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &plain, nullptr);
}

void endRunIfStopped() {
  if (const int signal = stopRequest; signal != 0) throw RunEnded{128 + signal, ""};
}

}  // namespace quib
