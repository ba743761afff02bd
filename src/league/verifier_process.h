#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::league {

#if defined(__SANITIZE_ADDRESS__)
// A build with AddressSanitizer reserves terabytes of address space for its
// shadow memory, so its verifiers cannot be held to an address-space limit.
inline constexpr std::size_t kVerifierAddressSpace = 0;
#else
inline constexpr std::size_t kVerifierAddressSpace = std::size_t{1} << 30;
#endif

// The bounds one verification runs within.
struct VerifierLimits {
  int cpuSeconds = 10;
  std::size_t addressSpace = kVerifierAddressSpace;  // bytes; 0 sets no limit
  std::size_t largestFile = std::size_t{16} << 20;   // bytes, any file it writes
  int openFiles = 64;
  std::chrono::milliseconds wallTime{20'000};
  int emulatedSeconds = 4 * 3600;  // a course and far more than its menus
  std::size_t largestAnswer = std::size_t{64} << 10;
};

// How a verifier process ended.
struct VerifierRun {
  enum class Ending {
    Exited,      // it exited by itself; `status` and `answer` hold what it said
    Killed,      // a signal ended it (a crash, or its CPU or memory limit)
    TimedOut,    // it ran past its wall time and was killed
    NotStarted,  // no process could be made
  };
  Ending ending = Ending::NotStarted;
  int status = 0;      // the exit status, or the signal
  std::string answer;  // its standard output, cut at largestAnswer
  std::string errors;  // the start of its standard error
};

// One verifier: the program to run, in front of which a sandbox may stand.
struct Verifier {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after the program, before the recording's input
  bool sandbox = false;                // under bubblewrap: no network, only its folder writable
  // A Windows build runs under Wine in this prefix, made beforehand
  // (wine_prefix.h) and read-only in the sandbox; empty for a native build.
  std::filesystem::path winePrefix{};
};

// A verifier given as "wine:PROGRAM" is a Windows build, run under Wine.
inline constexpr std::string_view kWineBuild = "wine:";
inline constexpr const char* kWine = "/usr/bin/wine";
// The variable that names a Windows build's temporary folder (%TEMP% in the
// prefix names it): the verification's own folder, as Z:\... .
inline constexpr std::string_view kWineTemporaryFolder = "QUIBROLL_TEMP";

// Wine reserves far more address space than the game needs (the low 4 GB
// for its loader among them), keeps files open for its server and its
// libraries, and starts that server on the verifier's time: a Windows
// build's verifiers get these bounds instead.
inline constexpr std::size_t kWineAddressSpace = std::size_t{8} << 30;
inline constexpr int kWineOpenFiles = 256;
inline constexpr int kWineStartSeconds = 5;

// The arguments of `quibroll --verify` for one recording on standard input.
std::vector<std::string> verifyArguments(const VerifierLimits& limits);

// Runs the verifier as a process of its own, in a fresh folder under
// `scratchRoot` that is removed afterwards, with the recording on its
// standard input; a Windows build under Wine with Wine's bounds (above)
// in place of the address-space limit and added to its time. Its limits are set on the process itself (CPU seconds,
// address space, file size, open files), its wall time by this caller; it
// and everything it starts is killed at the end, whatever happens, and it is
// killed too when the thread that started it dies. `meanwhile`, when given,
// is called at least once a second while the verifier runs (a worker renews
// its lease there); it must not throw.
VerifierRun runVerifier(const Verifier& verifier, std::string_view recording, const VerifierLimits& limits,
                        const std::filesystem::path& scratchRoot, const std::function<void()>& meanwhile = {});

// Whether bubblewrap is there and works on this machine.
bool sandboxWorks();

}  // namespace quib::league
