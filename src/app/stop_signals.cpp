#include "app/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "host/errors.h"

namespace quib {

namespace {

volatile sig_atomic_t stopRequest = 0;

// The handler also writes a byte here, so that a wait on a descriptor sees
// the request however close to the wait's start it came.
int stopPipe[2] = {-1, -1};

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
  if (stopPipe[1] >= 0) {
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], "", 1);
    errno = error;
  }
}

void makeStopPipe() {
  if (stopPipe[0] >= 0 || ::pipe(stopPipe) != 0) return;
  for (const int end : stopPipe) {
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, O_NONBLOCK);
  }
}

}  // namespace

void catchStopSignals() {
  makeStopPipe();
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

void waitToRead(int fd) {
  for (;;) {
    endRunIfStopped();
    pollfd watched[2] = {{fd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, stopPipe[0] >= 0 ? 2 : 1, -1);
    endRunIfStopped();
    // A failed wait is the read's to tell.
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && watched[0].revents != 0) return;
  }
}

}  // namespace quib
