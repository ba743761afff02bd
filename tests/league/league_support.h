#pragma once

// What the league's tests share: a database of either kind, the league as a
// process of its own, a client, and courses to submit.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/sha256.h"
#include "app/unsteered_course.h"
#include "league/address_ranges.h"
#include "league/database.h"
#include "league/json.h"
#include "league/league_client.h"
#include "league/storage.h"
#include "league/verifier_process.h"

namespace quib::league::testing {

inline const std::string kBuild = "1.0.0";

// How long one test may take, however busy the machine: past it the test is
// ended, and everything it started with it (process_guard.cpp). Below
// ctest's own timeout, so that nothing the test started outlives it.
constexpr int kTestSeconds = 900;

// The limits of a verifier for a test that does not exercise them: only a
// verifier that hangs reaches them, and well within the test's own time.
inline VerifierLimits unreachedLimits() {
  VerifierLimits limits;
  limits.cpuSeconds = kTestSeconds / 3;
  limits.wallTime = std::chrono::seconds(kTestSeconds / 3);
  return limits;
}

// The PostgreSQL server the tests use, started by .ci/run (tools/league-postgres.sh)
// and named by QUIBROLL_LEAGUE_POSTGRES. Without it the PostgreSQL cases are
// skipped, except in CI, where they must run.
inline std::optional<std::string> postgresServer() {
  const char* address = std::getenv("QUIBROLL_LEAGUE_POSTGRES");
  if (!address || !*address) return std::nullopt;
  return std::string(address);
}

inline bool inCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

#define LEAGUE_NEEDS_POSTGRES()                                                                                    \
  do {                                                                                                             \
    if (!::quib::league::testing::postgresServer()) {                                                              \
      if (::quib::league::testing::inCi()) FAIL() << "CI runs the PostgreSQL cases: set QUIBROLL_LEAGUE_POSTGRES"; \
      GTEST_SKIP() << "no PostgreSQL server (QUIBROLL_LEAGUE_POSTGRES)";                                           \
    }                                                                                                              \
  } while (false)

// A folder of the test's own, removed after it however the test ends (in
// the program's temporary folder, see process_guard.cpp).
class TestFolder {
 public:
  TestFolder() : path_(std::filesystem::temp_directory_path() / ("league-test-" + randomHex(6))) {
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

 private:
  std::filesystem::path path_;
};

// A fresh, empty database of one kind: an SQLite file in a folder of its
// own, or a PostgreSQL database made for the test and dropped after it.
class FreshDatabase {
 public:
  explicit FreshDatabase(const std::string& kind) : kind_(kind) {
    if (kind == "sqlite") {
      where_ = (folder_.path() / "league.sqlite").string();
    } else {
      server_ = *postgresServer();
      name_ = "league_test_" + randomHex(6);
      openPostgres(server_)->script("CREATE DATABASE " + name_);
      where_ = server_.substr(0, server_.rfind('/') + 1) + name_;
    }
  }
  ~FreshDatabase() {
    if (!name_.empty()) {
      try {
        openPostgres(server_)->script("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
      } catch (...) {
        // A database left behind is only dropped with the test cluster.
      }
    }
  }
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;

  const std::string& where() const { return where_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::unique_ptr<Database> open() const { return openDatabase(where_); }

 private:
  std::string kind_;
  TestFolder folder_;
  std::string where_;
  std::string server_;
  std::string name_;
};

// The database kinds every parameterized case runs on.
inline std::vector<std::string> databaseKinds() { return {"sqlite", "postgres"}; }
inline std::string kindName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// A course that needs no player, from the clock given (app's unsteered
// course, with the initials ABC unless told).
inline std::string expiringCourse(const std::string& clock, int holes = 6, const std::string& initials = "ABC") {
  return unsteeredCourse(clock, holes, initials);
}

// quibroll-league as a process of its own, on a port it picks; SIGKILL at
// the end unless stopped before, and when the thread that started it dies
// (start it from the test's own thread).
class LeagueProcess {
 public:
  explicit LeagueProcess(std::vector<std::string> arguments, bool serve = true) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != test) _exit(127);
      dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      static std::string program = QUIBROLL_LEAGUE_BINARY;
      argv.push_back(program.data());
      for (auto& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    ::close(out[1]);
    // The first line says where it serves, once every build has replayed
    // the reference recordings, however long that takes on a busy machine;
    // a league that stops instead closes its output.
    std::string line;
    while (line.find('\n') == std::string::npos) {
      char c[256];
      const ssize_t n = read(out[0], c, sizeof c);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      line.append(c, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (serve) {
      const auto at = line.find("127.0.0.1:");
      if (at == std::string::npos) fail("the league did not start: " + line);
      port_ = std::stoi(line.substr(at + 10));
    } else if (line.find("verifying") == std::string::npos) {
      fail("the worker did not start: " + line);
    }
  }
  ~LeagueProcess() { kill(SIGKILL); }
  LeagueProcess(const LeagueProcess&) = delete;
  LeagueProcess& operator=(const LeagueProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  // Sends the signal and waits for the end; the exit status, or -signal.
  int kill(int signal) {
    if (pid_ <= 0) return 0;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  // A constructor that throws runs no destructor: the process is ended here.
  [[noreturn]] void fail(const std::string& why) {
    kill(SIGKILL);
    throw std::runtime_error(why);
  }

  pid_t pid_ = 0;
  int port_ = 0;
};

// A reference archive of the one recording that replays fastest, for the
// tests that start league after league and do not test admission: each
// start replays it alone, in about half the time the whole archive takes.
inline std::filesystem::path quickReference(const std::filesystem::path& into) {
  const std::filesystem::path whole = std::filesystem::path(QUIBROLL_SOURCE_DIR) / "tests/league/reference";
  const std::string name = "six-steered.txt";
  std::filesystem::path folder = into / "reference";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(whole / name, folder / name);
  std::ifstream states(whole / "final-states");
  for (std::string line; std::getline(states, line);) {
    if (line.starts_with(name + " ")) std::ofstream(folder / "final-states") << line << "\n";
  }
  return folder;
}

// The build itself, as the league verifies with it.
inline std::string verifierProgram() { return QUIBROLL_BINARY; }

// Command-line arguments of a league for tests: generous rates, verifier
// limits only a hung verifier reaches (unreachedLimits), a light proof of work.
inline std::vector<std::string> leagueArguments(const FreshDatabase& db, std::vector<std::string> more = {}) {
  std::vector<std::string> a{"--database",       db.where(),
                             "--port",           "0",
                             "--verifier",       verifierProgram(),
                             "--rate",           "1000",
                             "--burst",          "100000",
                             "--proof-bits",     "4",
                             "--verify-seconds", std::to_string(kTestSeconds / 3)};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A client of a league on 127.0.0.1, for this build, that waits for a slow
// answer as long as the test may take.
class TestClient : public LeagueClient {
 public:
  explicit TestClient(int port) : LeagueClient("127.0.0.1", port, std::chrono::seconds(kTestSeconds / 3)) {}
  Ticket ticket(const std::string& claimKey = "") {
    std::string problem;
    const auto t = LeagueClient::ticket(kBuild, claimKey, problem);
    if (!t) throw std::runtime_error("no ticket: " + problem);
    return *t;
  }
  // Waits for the run's final state; only the test's own limit bounds the wait.
  Json finalStatus(std::int64_t id) { return LeagueClient::finalStatus(id, std::chrono::seconds(kTestSeconds)); }
};

}  // namespace quib::league::testing
