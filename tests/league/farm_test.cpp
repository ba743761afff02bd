#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "league/worker.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;

constexpr const char* kKey = "the-farm-test-claim-key";
constexpr int kRuns = 30;
constexpr const char* kLeaseSeconds = "5";
// More verifications cut short than any run here can have: one a league or
// worker killed, and the tests kill fewer than 500. On a busy machine every
// league started may take a run and be killed before its verification ends.
constexpr const char* kAttempts = "1000";

// Processes killed with SIGKILL at random moments while runs flow: every
// run must reach exactly one final state, none lost and none twice.
class FarmTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    db = std::make_unique<FreshDatabase>(GetParam());
    reference = testing::quickReference(db->folder());
  }

  // A short lease, so that the job of a worker killed comes back soon; its
  // worker renews it while a verifier runs, so that a verification slowed
  // by a busy machine keeps its job. Runs may be cut short often.
  std::vector<std::string> workerArguments() const {
    std::vector<std::string> a{"--database", db->where(), "--work", "--workers", "1"};
    a.insert(a.end(), {"--verifier", testing::verifierProgram(), "--lease-seconds", kLeaseSeconds});
    a.insert(a.end(), {"--verify-seconds", std::to_string(testing::kTestSeconds / 3), "--attempts", kAttempts});
    a.insert(a.end(), {"--reference", reference.string()});
    return a;
  }

  // A league of the farm, serving, with the quick reference archive.
  std::vector<std::string> leagueArguments(std::vector<std::string> more) const {
    more.insert(more.end(), {"--reference", reference.string()});
    return testing::leagueArguments(*db, std::move(more));
  }

  std::int64_t count(const std::string& sql) { return std::stoll(*db->open()->run(sql)[0][0]); }

  // Waits until nothing is queued or being verified; a run that never ends
  // is left to the test's own limit.
  void waitForTheQueue() {
    while (count("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')") > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // Every run once, verified, with one verdict written.
  void expectEachRunVerifiedOnce(const std::set<std::int64_t>& ids, std::int64_t kRuns) {
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRuns));
    EXPECT_EQ(count("SELECT COUNT(*) FROM runs"), kRuns);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT recording_sha256) FROM runs"), kRuns);
    EXPECT_EQ(count("SELECT COUNT(*) FROM runs WHERE status = 'verified'"), kRuns);
    for (const Row& r : db->open()->run("SELECT id, status, reason FROM runs WHERE status <> 'verified'")) {
      ADD_FAILURE() << "run " << *r[0] << " is " << *r[1] << ": " << *r[2];
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM verdicts"), kRuns);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT run_id) FROM verdicts"), kRuns);
    for (const std::int64_t id : ids) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM runs WHERE id = " + std::to_string(id)), 1) << id;
    }
  }

  std::unique_ptr<FreshDatabase> db;
  std::filesystem::path reference;
};

TEST_P(FarmTest, WorkersKilledAtRandomLoseNothingAndRepeatNothing) {
  LeagueProcess league(leagueArguments({"--workers", "0"}));
  TestClient client(league.port());
  std::vector<std::unique_ptr<LeagueProcess>> workers;
  workers.reserve(4);
  for (int i = 0; i < 4; ++i) workers.push_back(std::make_unique<LeagueProcess>(workerArguments(), false));

  std::set<std::int64_t> ids;
  std::atomic<bool> sent{false};
  // Joined however the test ends, before the league it talks to is killed.
  std::jthread submitter([&] {
    try {
      for (int i = 0; i < kRuns; ++i) {
        const LeagueClient::Ticket t = client.ticket(kKey);
        const auto a = client.submit(t, testing::expiringCourse(t.clock), kKey);
        EXPECT_EQ(a.status, 202) << a.body;
        ids.insert(static_cast<std::int64_t>(a.json["id"].number()));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the submitter stopped: " << e.what();
    }
    sent = true;
  });

  std::mt19937 random(1717);
  int kills = 0;
  const auto killing = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(20, 250)(random)));
    auto& victim = workers[std::uniform_int_distribution<std::size_t>(0, workers.size() - 1)(random)];
    victim->kill(SIGKILL);
    ++kills;
    victim = std::make_unique<LeagueProcess>(workerArguments(), false);
  };
  while (!sent) killing();
  const auto calm = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < calm) killing();
  submitter.join();

  waitForTheQueue();
  const std::int64_t interrupted = count("SELECT COUNT(*) FROM runs WHERE attempts > 1");
  std::printf("%d workers killed; %lld runs verified again after an interruption\n", kills,
              static_cast<long long>(interrupted));
  expectEachRunVerifiedOnce(ids, kRuns);
}

TEST_P(FarmTest, TheServerKilledBetweenCommitAndAnswerLosesNothing) {
  // Tickets first, from a league that is then killed; they live in the database.
  std::vector<std::string> recordings;
  std::vector<LeagueClient::Ticket> tickets;
  {
    LeagueProcess league(leagueArguments({"--workers", "0"}));
    TestClient client(league.port());
    for (int i = 0; i < 2 * kRuns; ++i) {
      tickets.push_back(client.ticket(kKey));
      recordings.push_back(testing::expiringCourse(tickets.back().clock));
    }
  }

  // Each run is sent until an answer comes back, while the league is killed
  // again and again at a random moment of the flow: once a random number of
  // runs have been taken, a random moment into the next one's, so that the
  // same kills come however fast the machine is.
  std::mt19937 random(4242);
  std::set<std::int64_t> ids;
  std::atomic<std::size_t> next{0};
  int rounds = 0, unanswered = 0, duplicates = 0;
  while (next < recordings.size() && rounds < 400) {
    ++rounds;
    LeagueProcess league(
        leagueArguments({"--workers", "2", "--lease-seconds", kLeaseSeconds, "--attempts", kAttempts}));
    const std::size_t killedAt =
        std::min(recordings.size(), next + std::uniform_int_distribution<std::size_t>(0, 8)(random));
    const int intoItUs = std::uniform_int_distribution(0, 3000)(random);
    std::jthread killer([&] {
      while (next < killedAt) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::microseconds(intoItUs));
      league.kill(SIGKILL);
    });
    TestClient client(league.port());
    while (next < recordings.size()) {
      const auto a = client.submit(tickets[next], recordings[next], kKey);
      if (a.status == 0) {
        ++unanswered;
        break;
      }
      ASSERT_TRUE(a.status == 202 || a.status == 200) << a.status << " " << a.body;
      if (a.status == 200) ++duplicates;
      ids.insert(static_cast<std::int64_t>(a.json["id"].number()));
      ++next;
      // A steady flow, so that the kill comes in the middle of it.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  ASSERT_EQ(next, recordings.size()) << "the league never took every run";
  std::printf("%d leagues killed; %d submissions unanswered, %d of them already kept\n", rounds, unanswered,
              duplicates);

  // A job leased by a league that was killed comes back when its lease runs out.
  LeagueProcess league(leagueArguments({"--workers", "4", "--lease-seconds", kLeaseSeconds, "--attempts", kAttempts}));
  waitForTheQueue();
  expectEachRunVerifiedOnce(ids, 2 * kRuns);
}

// A verification that outlasts its worker's lease keeps its job: the worker
// renews the lease while its verifier runs, and the idle worker beside it
// never takes the run. The verifier is the build behind a gate the test
// opens once the lease would have run out twice over; the league's replays
// at start pass before the gate is armed.
TEST_P(FarmTest, AVerificationLongerThanItsLeaseKeepsItsJob) {
  const std::filesystem::path gate = db->folder() / "gate";
  const std::filesystem::path armed = db->folder() / "armed";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  const std::filesystem::path verifier = db->folder() / "gated-quibroll";
  std::ofstream(verifier) << "#!/bin/sh\n[ -e '" << armed.string() << "' ] && cat '" << gate.string()
                          << "' >/dev/null\nexec '" << testing::verifierProgram() << "' \"$@\"\n";
  std::filesystem::permissions(verifier, std::filesystem::perms::owner_all);
  // Without the sandbox, whose private /tmp would hide the gate.
  LeagueProcess league(leagueArguments(
      {"--verifier", verifier.string(), "--no-sandbox", "--workers", "2", "--lease-seconds", kLeaseSeconds}));
  std::ofstream(armed) << "";
  TestClient client(league.port());
  const LeagueClient::Ticket t = client.ticket(kKey);
  const auto sent = client.submit(t, testing::expiringCourse(t.clock), kKey);
  ASSERT_EQ(sent.status, 202) << sent.body;
  const std::string id = std::to_string(static_cast<std::int64_t>(sent.json["id"].number()));

  const std::string held = "SELECT lease_expires_ms, lease_token FROM runs WHERE status = 'verifying' AND id = " + id;
  while (db->open()->run(held).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Row first = db->open()->run(held)[0];
  const std::int64_t firstExpiry = std::stoll(*first[0]);
  const std::int64_t leaseMs = std::stoll(kLeaseSeconds) * 1000;
  while (nowMs() < firstExpiry + leaseMs) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<Row> later = db->open()->run(held);
  ASSERT_EQ(later.size(), 1u) << "the run is still being verified";
  EXPECT_EQ(later[0][1], first[1]) << "by the worker that took it first";
  EXPECT_GT(std::stoll(*later[0][0]), firstExpiry) << "which renewed its lease while the verifier ran";
  EXPECT_EQ(count("SELECT attempts FROM runs WHERE id = " + id), 1) << "no other worker took the run";

  std::filesystem::remove(armed);  // a verification that took the run anyway must not wait
  const int opened = open(gate.c_str(), O_WRONLY);
  ASSERT_GE(opened, 0);
  close(opened);
  EXPECT_EQ(client.finalStatus(std::stoll(id))["status"].text(), "verified");
  EXPECT_EQ(count("SELECT attempts FROM runs WHERE id = " + id), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM verdicts WHERE run_id = " + id), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, FarmTest, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
