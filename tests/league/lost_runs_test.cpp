// No finished league course is lost: quibroll-league-play keeps each one
// until the league answers it, through a league that is down for a while,
// answers cut on the way, clients killed between their send and the answer,
// and bursts of 429 and 503, made by a small proxy between the clients and
// the league.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "host/errors.h"
#include "league/pending_runs.h"
#include "league/usable_cores.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;

// What the proxy does to one submission (POST /api/runs).
enum class Fault {
  Pass,       // sent on, and its answer back
  Down,       // the league does not answer: the connection closes
  TooMany,    // 429, come back in a second
  Busy,       // 503, come back in a second
  Cut,        // sent on, the league takes it, and its answer is lost
  KillSender  // sent on, the league takes it, and the client is killed before the answer
};

int listenOn(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    throw std::runtime_error("the proxy cannot listen");
  }
  port = ntohs(at.sin_port);
  return fd;
}

// One HTTP message from `fd`: its head and its Content-Length's body; empty
// when the peer closed first.
std::string readMessage(int fd) {
  std::string text;
  std::size_t end = std::string::npos;
  std::size_t length = 0;
  char buffer[8192];
  while (end == std::string::npos || text.size() < end + 4 + length) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(n));
    if (end == std::string::npos && (end = text.find("\r\n\r\n")) != std::string::npos) {
      std::string head = text.substr(0, end);
      for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::size_t at = head.find("content-length:");
      if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
    }
  }
  return text;
}

// The claim key a request was sent with.
std::string claimKeyOf(const std::string& request) {
  const std::size_t at = request.find("X-Claim-Key: ");
  if (at == std::string::npos) return {};
  return request.substr(at + 13, request.find("\r\n", at) - at - 13);
}

void writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The proxy: every request goes on to the league but a submission, which
// meets the faults planned for its claim key, one an attempt, while the
// league is up; while it is down every submission meets Down.
class FaultProxy {
 public:
  explicit FaultProxy(int leaguePort) : leaguePort_(leaguePort), listener_(listenOn(port_)) {
    accepting_ = std::thread([this] { accept(); });
  }
  ~FaultProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    accepting_.join();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_ == 0; });
  }
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return port_; }
  void plan(const std::string& claimKey, std::vector<Fault> faults) {
    std::lock_guard lock(mutex_);
    plans_[claimKey] = std::move(faults);
  }
  void sender(const std::string& claimKey, pid_t pid) {
    std::lock_guard lock(mutex_);
    senders_[claimKey] = pid;
  }
  void setDown(bool down) {
    std::lock_guard lock(mutex_);
    down_ = down;
  }
  // Waits until every one of `keys` has met the league down `times` times.
  void waitForRefused(const std::vector<std::string>& keys, int times) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      for (const auto& key : keys) {
        if (refused_[key] < times) return false;
      }
      return true;
    });
  }
  int faultsMet() {
    std::lock_guard lock(mutex_);
    return faultsMet_;
  }

 private:
  void accept() {
    while (!stopping_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      ++open_;
      std::thread([this, client] {
        serve(client);
        ::close(client);
        std::lock_guard done(mutex_);
        --open_;
        changed_.notify_all();
      }).detach();
    }
  }

  Fault faultFor(const std::string& request) {
    if (!request.starts_with("POST /api/runs")) return Fault::Pass;
    const std::string key = claimKeyOf(request);
    std::lock_guard lock(mutex_);
    if (down_) {
      ++refused_[key];
      ++faultsMet_;
      changed_.notify_all();
      return Fault::Down;
    }
    auto& faults = plans_[key];
    if (faults.empty()) return Fault::Pass;
    const Fault fault = faults.front();
    faults.erase(faults.begin());
    if (fault != Fault::Pass) ++faultsMet_;
    return fault;
  }

  void serve(int client) {
    const std::string request = readMessage(client);
    if (request.empty()) return;
    const Fault fault = faultFor(request);
    if (fault == Fault::Down) return;
    if (fault == Fault::TooMany || fault == Fault::Busy) {
      const std::string body = R"({"error":"come back later"})";
      writeAll(
          client,
          std::string(fault == Fault::TooMany ? "HTTP/1.1 429 Too Many Requests" : "HTTP/1.1 503 Service Unavailable") +
              "\r\nRetry-After: 1\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n\r\n" + body);
      return;
    }
    int league = 0;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(leaguePort_));
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) league = -1;
    std::string answer;
    if (league == 0) {
      writeAll(server, request);
      answer = readMessage(server);
    }
    if (server >= 0) ::close(server);
    if (fault == Fault::KillSender) {
      std::lock_guard lock(mutex_);
      const auto pid = senders_.find(claimKeyOf(request));
      if (pid != senders_.end()) ::kill(pid->second, SIGKILL);
      return;
    }
    if (fault == Fault::Cut) return;
    writeAll(client, answer);
  }

  int leaguePort_;
  int port_ = 0;
  int listener_;
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = 0;
  bool down_ = false;
  int faultsMet_ = 0;
  std::map<std::string, std::vector<Fault>> plans_;
  std::map<std::string, int> refused_;
  std::map<std::string, pid_t> senders_;
};

std::string keyFor(int i) { return "lost-runs-claim-key-" + std::to_string(100000 + i); }

// Initials of their own for each client: no two recordings are the same.
std::string initialsFor(int i) {
  return {static_cast<char>('A' + i / 676 % 26), static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)};
}

pid_t startClient(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A client ends with the test, whatever happens to it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test) _exit(127);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number of courses: a few for every CPU in CI, or QUIBROLL_LOST_RUNS
// (tools/league/lost-runs.sh asks for 100).
int courses() {
  if (const char* asked = std::getenv("QUIBROLL_LOST_RUNS"); asked && std::atoi(asked) > 0) return std::atoi(asked);
  return std::clamp(4 * usableCores(), 8, 16);
}

TEST(LostRunsTest, EveryFinishedCourseIsRankedThroughTheFaults) {
  FreshDatabase db("sqlite");
  const auto reference = testing::quickReference(db.folder());
  LeagueProcess league(testing::leagueArguments(db, {"--workers", "2", "--reference", reference.string()}));
  FaultProxy proxy(league.port());
  const std::string url = "http://127.0.0.1:" + std::to_string(proxy.port());
  const int n = courses();

  // Each client's window: the course a player would play, with its own initials.
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> commands;
  std::vector<std::filesystem::path> outputs, pendingFiles;
  for (int i = 0; i < n; ++i) {
    const std::filesystem::path folder = db.folder() / ("client-" + std::to_string(i));
    std::filesystem::create_directories(folder);
    std::string course = testing::expiringCourse("00:00:00.00", 6, initialsFor(i));
    course = course.substr(course.find("at "));
    const std::filesystem::path window = folder / "window.sh";
    std::ofstream(window) << "#!/bin/sh\nprintf '# quibroll 1.0.0\\nclock %s\\n' \"$2\" > \"$6\"\n"
                             "for f in QUIBROLL.DAT QUIBSPED.DAT QUIBFLKR.DAT TEMPQUIB.DAT; do "
                             "echo \"file $f absent\" >> \"$6\"; done\ncat >> \"$6\" <<'KEYS'\n"
                          << course << "KEYS\n";
    std::filesystem::permissions(window, std::filesystem::perms::owner_all);
    std::ofstream(folder / "key") << keyFor(i) << "\n";
    keys.push_back(keyFor(i));
    outputs.push_back(folder / "said");
    pendingFiles.push_back(folder / "pending");
    commands.push_back({QUIBROLL_LEAGUE_PLAY_BINARY, url, "--quibroll", window.string(), "--claim-key",
                        (folder / "key").string(), "--pending", pendingFiles.back().string(), "--wait-seconds",
                        std::to_string(testing::kTestSeconds / 3)});
    // After the league is back, each client meets a fault of its own kind.
    const std::vector<std::vector<Fault>> kinds = {{Fault::TooMany, Fault::Busy, Fault::TooMany},
                                                   {Fault::KillSender, Fault::Busy},
                                                   {Fault::Cut, Fault::TooMany},
                                                   {Fault::Busy, Fault::Busy, Fault::Busy}};
    proxy.plan(keyFor(i), kinds[static_cast<std::size_t>(i) % kinds.size()]);
  }

  // The league is down as every client finishes, until each has tried twice.
  proxy.setDown(true);
  std::map<pid_t, int> running;
  // Whatever stops the test, no client outlives it.
  struct Reaper {
    std::map<pid_t, int>& left;
    ~Reaper() {
      for (const auto& [pid, client] : left) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{running};
  for (int i = 0; i < n; ++i) {
    const pid_t pid = startClient(commands[static_cast<std::size_t>(i)], outputs[static_cast<std::size_t>(i)]);
    ASSERT_GT(pid, 0);
    running[pid] = i;
    proxy.sender(keyFor(i), pid);
  }
  proxy.waitForRefused(keys, 2);
  proxy.setDown(false);
  const auto recovered = std::chrono::steady_clock::now();

  // A client killed is started again, to send what it kept.
  int killed = 0;
  std::vector<int> statuses(static_cast<std::size_t>(n), -1);
  while (!running.empty()) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    const auto found = running.find(pid);
    if (found == running.end()) continue;
    const int i = found->second;
    running.erase(found);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++killed;
      std::vector<std::string> again = commands[static_cast<std::size_t>(i)];
      again.emplace_back("--send-pending");
      const pid_t restarted = startClient(again, outputs[static_cast<std::size_t>(i)]);
      ASSERT_GT(restarted, 0);
      running[restarted] = i;
      continue;
    }
    statuses[static_cast<std::size_t>(i)] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - recovered).count();
  std::cout << n << " courses, " << killed << " clients killed, " << proxy.faultsMet() << " faults met; the last "
            << "verified " << seconds << " s after the league came back\n";

  EXPECT_EQ(killed, (n + 2) / 4) << "every client planned to be killed was";
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const std::string said = readText(outputs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(statuses[static_cast<std::size_t>(i)], 0) << said;
    EXPECT_NE(said.find("Verified: "), std::string::npos) << said;
    EXPECT_TRUE(PendingRuns(pendingFiles[static_cast<std::size_t>(i)]).runs().empty()) << "nothing is left to send";
  }
  TestClient client(league.port());
  const Json board = client.get("/api/boards/6?limit=200").json;
  EXPECT_EQ(board["count"].number(), n) << "0 of " << n << " courses lost, none twice";
}

// The kept courses' file: each change whole, a damaged file refused in
// plain words, and the waits between tries.
TEST(PendingRunsTest, KeepsEveryRunUntilAnswered) {
  FreshDatabase db("sqlite");
  const std::filesystem::path file = db.folder() / "pending";
  {
    PendingRuns pending(file);
    EXPECT_TRUE(pending.runs().empty());
    pending.add({"t1", "17", "ABC", "# quibroll 1.0.0\nclock 08:00:00\n"});
    pending.add({"t2", "", "", std::string("with\0nul\nand no end", 19)});
    pending.add({"t1", "17", "ABC", "# quibroll 1.0.0\nclock 08:00:00\n"});  // the same run again
  }
  PendingRuns again(file);
  ASSERT_EQ(again.runs().size(), 2u);
  EXPECT_EQ(again.runs()[0].ticket, "t2");
  EXPECT_EQ(again.runs()[0].recording, std::string("with\0nul\nand no end", 19));
  EXPECT_EQ(again.runs()[1].initials, "ABC");
  again.answered("t2");
  EXPECT_EQ(PendingRuns(file).runs().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(db.folder() / "pending.new"));
  EXPECT_THROW(again.add({"t3\nproof 1", "", "", ""}), quib::FatalError);

  const std::string whole = readText(file);
  for (const std::string& damaged : {whole.substr(0, whole.size() - 5), std::string("not a list\n"),
                                     whole.substr(0, whole.find("recording ") + 10) + "lots\n"}) {
    std::ofstream(file, std::ios::trunc) << damaged;
    EXPECT_THROW(PendingRuns{file}, quib::FatalError) << damaged;
  }

  const Backoff backoff{std::chrono::milliseconds(500), std::chrono::seconds(15)};
  const struct {
    int failures;
    const char* retryAfter;
    int ms;
  } waits[] = {{1, "", 500},   {2, "", 1000},  {3, "", 2000},      {6, "", 15000},  {40, "", 15000},
               {1, "3", 3000}, {4, "1", 4000}, {1, "3600", 15000}, {1, "soon", 500}};
  for (const auto& w : waits) {
    EXPECT_EQ(backoff.after(w.failures, w.retryAfter).count(), w.ms) << w.failures << " " << w.retryAfter;
  }
}

}  // namespace
}  // namespace quib::league
