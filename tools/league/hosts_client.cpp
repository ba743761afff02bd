// The client of the many-hosts test (tools/league/test_hosts.sh), run on a
// test host of its own: it talks only to the front ends named.
//
//   quibroll_league_hosts submit COUNT THREADS RATE IDS HOST:PORT...
//       sends COUNT six-hole courses, THREADS at a time and at most RATE a
//       second, each to the front ends in turn until one takes it (202, or
//       200 for the run already kept when an answer was lost on the way),
//       and writes the id of each run taken to the file IDS, one a line. A
//       front end that does not answer within three seconds, or fails, is
//       left for the next, and said so on standard error.
//   quibroll_league_hosts board HOST:PORT...
//       prints the id of every entry of the six-hole boards, one a line,
//       from the first front end that answers.
//
// A run is never given up: the test's own limit ends a client that cannot
// reach any front end.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/unsteered_course.h"
#include "league/league_client.h"

namespace {

using quib::league::LeagueClient;

constexpr const char* kClaimKey = "the-many-hosts-claim-key";
constexpr const char* kBuild = "1.0.0";

struct FrontEnd {
  std::string host;
  int port = 0;
};

std::vector<FrontEnd> frontEnds(const std::vector<std::string>& named) {
  std::vector<FrontEnd> out;
  out.reserve(named.size());
  for (const std::string& n : named) out.push_back({n.substr(0, n.rfind(':')), std::stoi(n.substr(n.rfind(':') + 1))});
  return out;
}

// The next front end, after one that failed, a moment later when all have.
class Turns {
 public:
  explicit Turns(std::size_t count, std::size_t first) : count_(count), at_(first % count) {}
  std::size_t now() const { return at_; }
  void failed() {
    at_ = (at_ + 1) % count_;
    if (++failures_ % count_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

 private:
  std::size_t count_;
  std::size_t at_;
  std::size_t failures_ = 0;
};

std::int64_t sendOne(const std::vector<FrontEnd>& fronts, std::size_t first, std::atomic<int>& failovers) {
  Turns turn(fronts.size(), first);
  const auto client = [&] {
    return LeagueClient(fronts[turn.now()].host, fronts[turn.now()].port, std::chrono::seconds(3));
  };
  const auto failed = [&](const std::string& what, const LeagueClient::Answer& a) {
    std::fprintf(stderr, "%s:%d did not take the %s: %s\n", fronts[turn.now()].host.c_str(), fronts[turn.now()].port,
                 what.c_str(), a.status == 0 ? "no answer" : (std::to_string(a.status) + " " + a.body).c_str());
    ++failovers;
    turn.failed();
  };
  LeagueClient::Ticket ticket;
  while (true) {
    std::string problem;
    if (const auto t = client().ticket(kBuild, kClaimKey, problem)) {
      ticket = *t;
      break;
    }
    failed("ticket request", LeagueClient::Answer{0, problem, {}, {}});
  }
  const std::string recording = quib::unsteeredCourse(ticket.clock, 6, "NET");
  while (true) {
    const LeagueClient::Answer a = client().submit(ticket, recording, kClaimKey);
    if (a.status == 202 || (a.status == 200 && a.json["duplicate"].flag())) {
      return static_cast<std::int64_t>(a.json["id"].number());
    }
    if (a.status == 400) {
      std::fprintf(stderr, "a run was refused: %s\n", a.body.c_str());
      std::exit(1);
    }
    failed("run", a);
  }
}

int submit(int count, int threads, double rate, const std::string& idsFile, const std::vector<FrontEnd>& fronts) {
  const auto start = std::chrono::steady_clock::now();
  std::ofstream ids(idsFile);
  std::mutex writing;
  std::atomic<int> next{0};
  std::atomic<int> failovers{0};
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int i = next++; i < count; i = next++) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(i / rate)));
        const std::int64_t id = sendOne(fronts, static_cast<std::size_t>(t + i), failovers);
        const std::lock_guard lock(writing);
        ids << id << std::endl;
      }
    });
  }
  for (auto& t : pool) t.join();
  std::printf("%d runs taken, %d requests sent again to another front end\n", count, failovers.load());
  return ids ? 0 : 1;
}

int board(const std::vector<FrontEnd>& fronts) {
  for (const FrontEnd& f : fronts) {
    LeagueClient client(f.host, f.port, std::chrono::seconds(5));
    std::vector<std::int64_t> entries;
    bool answered = true;
    for (const char* table : {"standard", "speed"}) {
      for (int offset = 0;; offset += 100) {
        const auto page =
            client.get("/api/boards/6?table=" + std::string(table) + "&limit=100&offset=" + std::to_string(offset));
        if (page.status != 200) {
          answered = false;
          break;
        }
        for (const auto& e : page.json["entries"].items())
          entries.push_back(static_cast<std::int64_t>(e["id"].number()));
        if (page.json["entries"].items().size() < 100) break;
      }
    }
    if (!answered) continue;
    for (const std::int64_t id : entries) std::printf("%lld\n", static_cast<long long>(id));
    return 0;
  }
  std::fprintf(stderr, "no front end answered for the boards\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() >= 6 && a[0] == "submit") {
    return submit(std::stoi(a[1]), std::stoi(a[2]), std::stod(a[3]), a[4], frontEnds({a.begin() + 5, a.end()}));
  }
  if (a.size() >= 2 && a[0] == "board") return board(frontEnds({a.begin() + 1, a.end()}));
  std::fprintf(stderr,
               "usage: quibroll_league_hosts submit COUNT THREADS RATE IDS HOST:PORT...\n"
               "       quibroll_league_hosts board HOST:PORT...\n");
  return 2;
}
