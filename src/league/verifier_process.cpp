/*
 * Runs one verifier in a scratch folder of its own, feeds it a recording and collects what it
 * printed and how it ended. runVerifier widens the limits for Wine, builds the command line, opens
 * three pipes and forks. The child becomes the verifier, while the parent serves the pipes in one
 * poll loop until both outputs close or the deadline passes. The parent then kills the process
 * group, reaps the child, translates its wait status and removes the folder, in that order, so
 * that the folder goes after the process that used it.
 */
#include "league/verifier_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quib::league {

namespace {

constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// There is no destructor, so each end stays open until it is closed by hand; -1 marks an end that
// is not open. O_CLOEXEC keeps a program started meanwhile by another thread from inheriting an
// end and holding off end-of-file.
struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void close() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
    read = write = -1;
  }
};

// Resetting to -1 makes a second call harmless, and it takes the descriptor out of the poll loop,
// since poll skips negative descriptors.
void closeOne(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit bound{soft, hard};
  setrlimit(resource, &bound);
}

// What the child runs: the verifier itself or bubblewrap in front of it.
std::vector<std::string> commandLine(const Verifier& verifier, const std::filesystem::path& folder) {
  std::vector<std::string> words;
  if (verifier.sandbox) {
    // Everything read-only but the scratch folder, a private /tmp, no
    // network nor any other shared namespace, and gone with its parent.
    // The program itself stays in view even when it lives under /tmp.
    const std::string program = std::filesystem::absolute(verifier.program).string();
    const std::string scratch = folder.string();
    // bubblewrap applies its mounts in the order given. The empty /tmp comes first and the program
    // and scratch folder are bound over it; the other way round it would hide them when they live
    // under /tmp.
    words = {kBubblewrap,
             "--unshare-all",
             "--die-with-parent",
             "--new-session",
             "--ro-bind",
             "/",
             "/",
             "--dev",
             "/dev",
             "--proc",
             "/proc",
             "--tmpfs",
             "/tmp",
             "--ro-bind",
             program,
             program,
             "--bind",
             scratch,
             scratch,
             "--chdir",
             scratch,
             "--setenv",
             "TMPDIR",
             scratch,
             "--"};
    if (!verifier.winePrefix.empty()) {
      // Wine's prefix only read, wherever it is kept.
      const std::string prefix = std::filesystem::absolute(verifier.winePrefix).string();
      // Inserted before the closing "--", because words after it are taken as the command to run
      // and not as options.
      words.insert(words.end() - 1, {"--ro-bind", prefix, prefix});
    }
  }
  if (!verifier.winePrefix.empty()) words.emplace_back(kWine);
  // The verifier starts in its scratch folder: a relative name would be lost.
  words.push_back(std::filesystem::absolute(verifier.program).string());
  words.insert(words.end(), verifier.arguments.begin(), verifier.arguments.end());
  return words;
}

// Runs in the forked child and does not return. A failure leaves through _exit, which skips the
// exit handlers and buffered output copied from the league; the parent sees it as status 127,
// which judge reports as a fault.
[[noreturn]] void becomeVerifier(const std::vector<std::string>& words, const std::filesystem::path& folder,
                                 const std::string& winePrefix, const VerifierLimits& limits, int input, int output,
                                 int errors, pid_t parent) {
  setpgid(0, 0);
  // A league killed outright takes its verifiers with it; one that died
  // before this line was reached is seen by the parent having changed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // The copies made by dup2 lack the close-on-exec flag, so these three survive execve.
  dup2(input, 0);
  dup2(output, 1);
  dup2(errors, 2);
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  if (chdir(folder.c_str()) != 0) _exit(127);
  // At the soft limit the kernel sends SIGXCPU, and a second of CPU time later, at the hard limit,
  // SIGKILL. The limits set here carry over through execve.
  limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1);
  if (limits.addressSpace > 0) limit(RLIMIT_AS, limits.addressSpace, limits.addressSpace);
  limit(RLIMIT_FSIZE, limits.largestFile, limits.largestFile);
  limit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.openFiles), static_cast<rlim_t>(limits.openFiles));
  limit(RLIMIT_CORE, 0, 0);
  // Wine's server keeps its socket under TMPDIR: each verification has a
  // server of its own, which ends with it.
  const std::string tmp = "TMPDIR=" + folder.string();
  const std::string home = "HOME=" + folder.string();
  const std::string prefix = "WINEPREFIX=" + winePrefix;
  // A folder /tmp/verify-a1b2c3 becomes Z:\tmp\verify-a1b2c3 in the variable's value.
  std::string windowsTemp = std::string(kWineTemporaryFolder) + "=Z:" + folder.string();
  std::replace(windowsTemp.begin(), windowsTemp.end(), '/', '\\');
  // Built from nothing, so the league's own environment does not reach the verifier. The pointers
  // refer to the strings above, which must live until execve.
  std::vector<const char*> environment{tmp.c_str(), home.c_str(), "PATH=/usr/bin:/bin"};
  if (!winePrefix.empty())
    environment.insert(environment.end(), {prefix.c_str(), windowsTemp.c_str(), "WINEDEBUG=-all"});
  environment.push_back(nullptr);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  execve(argv[0], argv.data(), const_cast<char* const*>(environment.data()));
  _exit(127);
}

// With the default limits, a Wine build gets 15 CPU seconds and 25 seconds of wall time. An
// address space of 0 stays 0, which keeps "no limit" in force.
VerifierLimits limitsFor(const Verifier& verifier, VerifierLimits limits) {
  if (verifier.winePrefix.empty()) return limits;
  limits.cpuSeconds += kWineStartSeconds;
  limits.wallTime += std::chrono::seconds(kWineStartSeconds);
  if (limits.addressSpace > 0) limits.addressSpace = kWineAddressSpace;
  limits.openFiles = kWineOpenFiles;
  return limits;
}

// Zero or negative once the deadline has passed. The steady clock does not jump when the time of
// day is set.
long long millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
}

}  // namespace

std::vector<std::string> verifyArguments(const VerifierLimits& limits) {
  return {"--verify", "-", "--json", "--max-emulated-seconds", std::to_string(limits.emulatedSeconds)};
}

VerifierRun runVerifier(const Verifier& verifier, std::string_view recording, const VerifierLimits& leagueLimits,
                        const std::filesystem::path& scratchRoot, const std::function<void()>& meanwhile) {
  const VerifierLimits limits = limitsFor(verifier, leagueLimits);
  // The ending starts as NotStarted, so the early returns below need only fill in errors.
  VerifierRun run;
  std::string pattern = (scratchRoot / "verify-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the folder's path is taken from
  // pattern afterwards.
  if (!mkdtemp(pattern.data())) {
    run.errors = "cannot make a scratch folder in " + scratchRoot.string() + ": " + std::strerror(errno);
    return run;
  }
  const std::filesystem::path folder = pattern;
  const std::vector<std::string> words = commandLine(verifier, folder);
  const std::string winePrefix =
      verifier.winePrefix.empty() ? "" : std::filesystem::absolute(verifier.winePrefix).string();

  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) {
    in.close();
    out.close();
    err.close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    run.errors = std::string("cannot make pipes: ") + std::strerror(errno);
    return run;
  }
  // Taken before the fork, so the child can compare it with getppid.
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) becomeVerifier(words, folder, winePrefix, limits, in.read, out.write, err.write, parent);
  // The parent must drop the child's ends: its own copies of the write ends would keep out and err
  // from reaching end-of-file.
  closeOne(in.read);
  closeOne(out.write);
  closeOne(err.write);
  if (child < 0) {
    run.errors = std::string("cannot start a process: ") + std::strerror(errno);
  } else {
    setpgid(child, child);  // the child does it too; whichever comes first
    // A blocking write of a long recording could wait on a verifier that is itself waiting for its
    // output to be read, and the deadline would go unchecked.
    fcntl(in.write, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + limits.wallTime;
    std::size_t sent = 0;
    // Nothing to send: closing at once gives the verifier its end of input.
    if (recording.empty()) closeOne(in.write);
    bool timedOut = false;
    while (out.read >= 0 || err.read >= 0) {
      const long long left = millisecondsLeft(deadline);
      if (left <= 0) {
        timedOut = true;
        break;
      }
      std::array<pollfd, 3> watch{pollfd{in.write, POLLOUT, 0}, pollfd{out.read, POLLIN, 0},
                                  pollfd{err.read, POLLIN, 0}};
      // Waiting at most a second lets meanwhile run on time even when the verifier is silent.
      // After EINTR the revents are still zero, so that round moves no data.
      if (poll(watch.data(), watch.size(), static_cast<int>(std::min(left, 1000LL))) < 0 && errno != EINTR) break;
      if (in.write >= 0 && (watch[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t n = write(in.write, recording.data() + sent, recording.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) sent = recording.size();  // it stopped reading
        if (sent == recording.size()) closeOne(in.write);
      }
      const auto drain = [&](int& fd, short events, std::string& into) {
        if (fd < 0 || !(events & (POLLIN | POLLHUP | POLLERR))) return;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          // Bytes past the limit are read and dropped, so the verifier does not stall on a full
          // pipe. With 65000 of 65536 bytes held, a read of 4096 adds 536.
          const std::size_t room = limits.largestAnswer > into.size() ? limits.largestAnswer - into.size() : 0;
          into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          closeOne(fd);
        }
      };
      drain(out.read, watch[1].revents, run.answer);
      drain(err.read, watch[2].revents, run.errors);
      if (meanwhile) meanwhile();
    }
    // Whatever it left behind goes with it.
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    // SIGKILL does not change a child that had already exited, so its own status is still the one
    // collected here.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested first, because after a timeout the wait status may show only the SIGKILL sent above.
    if (timedOut) {
      run.ending = VerifierRun::Ending::TimedOut;
    } else if (WIFEXITED(status) && verifier.sandbox && WEXITSTATUS(status) > 128) {
      // bubblewrap tells of a verifier ended by a signal as 128 + the signal.
      run.ending = VerifierRun::Ending::Killed;
      // Status 139 gives 11, which is SIGSEGV.
      run.status = WEXITSTATUS(status) - 128;
    } else if (WIFEXITED(status)) {
      run.ending = VerifierRun::Ending::Exited;
      run.status = WEXITSTATUS(status);
    } else {
      run.ending = VerifierRun::Ending::Killed;
      run.status = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
  }
  closeOne(in.write);
  closeOne(out.read);
  closeOne(err.read);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (run.errors.size() > 2000) run.errors.resize(2000);
  return run;
}

// Finding bubblewrap is not enough, since the system may deny it the namespaces it needs.
// /bin/true is therefore run through runVerifier with the same sandbox options a real verifier
// gets, and must exit with 0.
bool sandboxWorks() {
  if (access(kBubblewrap, X_OK) != 0) return false;
  Verifier probe{"/bin/true", {}, true};
  const VerifierRun run = runVerifier(probe, "", VerifierLimits{}, std::filesystem::temp_directory_path());
  return run.ending == VerifierRun::Ending::Exited && run.status == 0;
}

}  // namespace quib::league
