// Measures a league on this machine, against 127.0.0.1 only:
//
//   quibroll_league_load verifications PROGRAM HOLES COUNT [--sandbox]
//       COUNT verifications of a HOLES-hole course one after another, each a process of
//       its own as a worker runs it: verifications a second on one core.
//   quibroll_league_load submissions PORT HOLES RATE SECONDS
//       runs submitted at RATE a second (tickets fetched beforehand), each
//       followed until it is verified and ranked, however long that takes:
//       submission to rank, p50 and p99; and whether every run taken was
//       verified (none lost).
//   quibroll_league_load boards PORT RATE SECONDS
//       board reads at RATE a second: p50 and p99.
//   quibroll_league_load slow PORT SOCKETS RATE SECONDS
//       SOCKETS clients, each from an address of its own in 127.1.0.0/16,
//       that send a header byte a second and never finish (one dropped is
//       connected again at once), while board reads go at RATE a second.
//   quibroll_league_load mixed PORT HOLES RUNS READS SECONDS [SOCKETS]
//       submissions at RUNS a second and board reads at READS a second
//       together, optionally beside SOCKETS slow clients.
//
// The rates are kept open-loop: a request starts at its own moment whether
// or not the one before it has been answered. Exit status 1 when a run was
// lost or a request failed; a slow answer is measured, not failed, and an
// answer that asks to come back later (a busy league) is sent again, so the
// exit status does not depend on how busy the machine is.
#include <httplib.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "app/unsteered_course.h"
#include "league/address_ranges.h"
#include "league/json.h"
#include "league/storage.h"
#include "league/verifier_process.h"

namespace {

using namespace quib::league;
using Clock = std::chrono::steady_clock;

constexpr const char* kClaimKey = "the-load-test-claim-key";

// A client of the league that waits for its answers: a busy machine makes
// them slow, which is measured, not taken for a failure.
std::unique_ptr<httplib::Client> patientClient(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_connection_timeout(std::chrono::seconds(300));
  client->set_read_timeout(std::chrono::seconds(300));
  client->set_write_timeout(std::chrono::seconds(300));
  return client;
}

// A course from the clock given that needs no player (most holes run out
// their eight minutes: a long replay), ending with the initials LOD.
std::string course(const std::string& clock, int holes) { return quib::unsteeredCourse(clock, holes, "LOD"); }

// Sends a request until the league takes it: an answer of 503 (busy) or 429
// (too many) asks to come back after Retry-After, and is sent again as a
// client would, counted in `later`.
template <typename Send>
httplib::Result whenTaken(Send send, std::atomic<int>& later) {
  while (true) {
    httplib::Result a = send();
    if (!a || (a->status != 503 && a->status != 429)) return a;
    ++later;
    const int wait = std::max(1, std::atoi(a->get_header_value("Retry-After").c_str()));
    std::this_thread::sleep_for(std::chrono::seconds(wait));
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs `work(i)` for i = 0.. at `rate` a second for `seconds`, on enough
// threads that a slow answer does not hold the next request back.
template <typename Work>
void openLoop(double rate, double seconds, int threads, Work work) {
  const int total = static_cast<int>(rate * seconds);
  std::atomic<int> next{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int i = next++; i < total; i = next++) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(static_cast<double>(i) / rate)));
        work(i);
      }
    });
  }
  for (auto& t : pool) t.join();
}

int verifications(const std::string& program, int holes, int count, bool sandbox) {
  const VerifierLimits limits;
  const Verifier verifier{program, verifyArguments(limits), sandbox};
  const std::string recording = course("10:11:12.13", holes);
  const auto scratch = std::filesystem::temp_directory_path();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const VerifierRun run = runVerifier(verifier, recording, limits, scratch);
    if (run.ending != VerifierRun::Ending::Exited || run.status != 0) {
      std::fprintf(stderr, "verification %d failed: %s%s\n", i, run.answer.c_str(), run.errors.c_str());
      return 1;
    }
  }
  const double seconds = millisecondsSince(start) / 1000;
  std::printf("%d-hole verifications%s: %d in %.2f s, %.1f a second on one core (%.1f ms each)\n", holes,
              sandbox ? " under bubblewrap" : "", count, seconds, count / seconds, 1000 * seconds / count);
  return 0;
}

// `ready` is called once the tickets are at hand, as the runs begin.
int submissions(int port, int holes, double rate, double seconds, const std::function<void()>& ready = {}) {
  const int total = static_cast<int>(rate * seconds);
  struct Prepared {
    std::string ticket, recording;
  };
  std::vector<Prepared> prepared;
  {
    const auto client = patientClient(port);
    for (int i = 0; i < total; ++i) {
      const auto a =
          client->Post("/api/tickets?version=1.0.0", httplib::Headers{{"X-Claim-Key", kClaimKey}}, "", "text/plain");
      const auto json = a ? parseJson(a->body) : std::nullopt;
      if (!a || a->status != 200 || !json) {
        std::fprintf(stderr, "no ticket: %s\n", a ? a->body.c_str() : "no answer");
        return 1;
      }
      std::string ticket = (*json)["ticket"].text();
      const int bits = static_cast<int>((*json)["proofBits"].number());
      std::string proof;
      for (long long n = 0; bits > 0 && proof.empty(); ++n) {
        if (proofHolds(ticket, std::to_string(n), bits)) proof = std::to_string(n);
      }
      prepared.push_back({"/api/runs?ticket=" + ticket + "&proof=" + proof, course((*json)["clock"].text(), holes)});
    }
  }
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<int> failed{0}, lost{0}, later{0};
  if (ready) ready();
  openLoop(rate, seconds, 64, [&](int i) {
    const auto client = patientClient(port);
    const Clock::time_point sent = Clock::now();
    const auto a = whenTaken(
        [&] {
          return client->Post(prepared[i].ticket.c_str(), httplib::Headers{{"X-Claim-Key", kClaimKey}},
                              prepared[i].recording, "text/plain");
        },
        later);
    const auto json = a ? parseJson(a->body) : std::nullopt;
    if (!a || a->status != 202 || !json) {
      std::fprintf(stderr, "run %d refused: %s\n", i,
                   a ? (std::to_string(a->status) + " " + a->body).c_str() : httplib::to_string(a.error()).c_str());
      ++failed;
      return;
    }
    const std::string status = "/api/runs/" + std::to_string(static_cast<long long>((*json)["id"].number()));
    // A run in the queue ends verified, rejected or as an error; a league
    // that stops answering loses it.
    while (true) {
      const auto s = client->Get(status.c_str());
      const auto j = s ? parseJson(s->body) : std::nullopt;
      const std::string state = j ? (*j)["status"].text() : "";
      if (state == "verified" && (*j)["rank"].number() > 0) {
        const std::lock_guard lock(mutex);
        latencies.push_back(millisecondsSince(sent));
        return;
      }
      if (!s || state == "rejected" || state == "error") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ++lost;
  });
  std::printf(
      "%d-hole submissions at %.0f/s for %.0f s: %zu ranked, submission to rank p50 %.0f ms, p99 %.0f ms; "
      "%d refused, %d not verified, %d asked to come back later\n",
      holes, rate, seconds, latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99), failed.load(),
      lost.load(), later.load());
  return failed == 0 && lost == 0 ? 0 : 1;
}

int boards(int port, double rate, double seconds) {
  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<int> failed{0}, later{0};
  // A client, with its connection, for each thread of the loop; the loop's
  // threads are new, so each starts without one, and they are all freed here.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  thread_local httplib::Client* client = nullptr;
  openLoop(rate, seconds, 32, [&](int i) {
    if (client == nullptr) {
      auto made = patientClient(port);
      client = made.get();
      const std::lock_guard lock(mutex);
      clients.push_back(std::move(made));
    }
    const std::string path = std::string("/api/boards/") + (i % 2 ? "6" : "12") + "?offset=0&limit=50";
    const Clock::time_point sent = Clock::now();
    const auto a = whenTaken([&] { return client->Get(path.c_str()); }, later);
    const double took = millisecondsSince(sent);
    if (!a || a->status != 200) {
      ++failed;
      return;
    }
    const std::lock_guard lock(mutex);
    latencies.push_back(took);
  });
  std::printf(
      "board reads at %.0f/s for %.0f s: %zu answered, p50 %.2f ms, p99 %.2f ms; %d failed, %d asked to come "
      "back later\n",
      rate, seconds, latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99), failed.load(),
      later.load());
  return failed == 0 ? 0 : 1;
}

// Clients that never finish their request: each sends the next byte of
// its headers every second, and is connected again when the league drops it.
class SlowClients {
 public:
  SlowClients(int port, int count) : port_(port), fds_(static_cast<std::size_t>(count), -1) {
    for (std::size_t i = 0; i < fds_.size(); ++i) fds_[i] = connectFrom(i);
    thread_ = std::thread([this] {
      while (!stop_) {
        for (std::size_t i = 0; i < fds_.size() && !stop_; ++i) {
          pollfd p{fds_[i], POLLIN, 0};
          const bool closed = fds_[i] < 0 || poll(&p, 1, 0) != 0 || send(fds_[i], "X", 1, MSG_NOSIGNAL) != 1;
          if (!closed) continue;
          ++dropped_;
          if (fds_[i] >= 0) close(fds_[i]);
          fds_[i] = connectFrom(i);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    thread_.join();
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  SlowClients(const SlowClients&) = delete;
  SlowClients& operator=(const SlowClients&) = delete;

  int open() const {
    int n = 0;
    for (const int fd : fds_) n += fd >= 0 ? 1 : 0;
    return n;
  }
  int dropped() const { return dropped_; }

 private:
  int connectFrom(std::size_t i) const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | static_cast<std::uint32_t>(i + 1));
    sockaddr_in league{};
    league.sin_family = AF_INET;
    league.sin_port = htons(static_cast<std::uint16_t>(port_));
    league.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&league), sizeof league) != 0 ||
        send(fd, "GET /api/boards/6 HTTP/1.1\r\nX-Slow: ", 36, MSG_NOSIGNAL) != 36) {
      if (fd >= 0) close(fd);
      return -1;
    }
    return fd;
  }

  int port_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

// Each socket is a descriptor.
void raiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

int slow(int port, int sockets, double rate, double seconds) {
  const SlowClients clients(port, sockets);
  std::printf("%d slow clients connected\n", clients.open());
  const int status = boards(port, rate, seconds);
  std::printf("slow clients: %d open at the end, %d dropped by the league and connected again\n", clients.open(),
              clients.dropped());
  return status;
}

int mixed(int port, int holes, double runs, double reads, double seconds, int sockets) {
  std::unique_ptr<SlowClients> clients;
  if (sockets > 0) clients = std::make_unique<SlowClients>(port, sockets);
  // The reads begin with the runs, once their tickets are fetched.
  int submitted = 0;
  std::promise<void> prepared;
  std::thread submitting([&] {
    bool told = false;
    submitted = submissions(port, holes, runs, seconds, [&] {
      told = true;
      prepared.set_value();
    });
    if (!told) prepared.set_value();  // it failed before its runs began
  });
  prepared.get_future().wait();
  const int read = boards(port, reads, seconds);
  submitting.join();
  if (clients) {
    std::printf("beside %d slow clients (%d open at the end, %d dropped by the league and connected again)\n", sockets,
                clients->open(), clients->dropped());
  }
  return submitted == 0 && read == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  const auto number = [&](std::size_t i) { return std::atof(a[i].c_str()); };
  if (a.size() >= 4 && a[0] == "verifications") {
    return verifications(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), a.size() > 4 && a[4] == "--sandbox");
  }
  if (a.size() == 5 && a[0] == "submissions") {
    return submissions(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), number(3), number(4));
  }
  if (a.size() == 4 && a[0] == "boards") return boards(std::atoi(a[1].c_str()), number(2), number(3));
  raiseOpenFileLimit();
  if (a.size() == 5 && a[0] == "slow") {
    return slow(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), number(3), number(4));
  }
  if ((a.size() == 6 || a.size() == 7) && a[0] == "mixed") {
    return mixed(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), number(3), number(4), number(5),
                 a.size() == 7 ? std::atoi(a[6].c_str()) : 0);
  }
  std::fprintf(stderr,
               "usage: quibroll_league_load verifications PROGRAM HOLES COUNT [--sandbox]\n"
               "       quibroll_league_load submissions PORT HOLES RATE SECONDS\n"
               "       quibroll_league_load boards PORT RATE SECONDS\n"
               "       quibroll_league_load slow PORT SOCKETS RATE SECONDS\n"
               "       quibroll_league_load mixed PORT HOLES RUNS READS SECONDS [SOCKETS]\n");
  return 2;
}
