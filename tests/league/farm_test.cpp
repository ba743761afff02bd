#include <atomic>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;

constexpr const char* kKey = "the-farm-test-claim-key";
constexpr int kRuns = 30;

// Processes killed with SIGKILL at random moments while runs flow: every
// run must reach exactly one final state, none lost and none twice.
class FarmTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    db = std::make_unique<FreshDatabase>(GetParam());
  }

  std::vector<std::string> workerArguments() const {
    // The lease outlives the verification, and the runs may be cut short often.
    std::vector<std::string> a{"--database", db->where(), "--work", "--workers", "1"};
    a.insert(a.end(), {"--verifier", testing::verifierProgram(), "--lease-seconds", "7", "--verify-seconds", "6"});
    a.insert(a.end(), {"--attempts", "100"});
    return a;
  }

  std::int64_t count(const std::string& sql) { return std::stoll(*db->open()->run(sql)[0][0]); }

  // Waits until nothing is queued or being verified.
  void waitForTheQueue(std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (count("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')") > 0 &&
           std::chrono::steady_clock::now() < deadline) {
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
};

TEST_P(FarmTest, WorkersKilledAtRandomLoseNothingAndRepeatNothing) {
  LeagueProcess league(testing::leagueArguments(*db, {"--workers", "0"}));
  TestClient client(league.port());
  std::vector<std::unique_ptr<LeagueProcess>> workers;
  workers.reserve(4);
  for (int i = 0; i < 4; ++i) workers.push_back(std::make_unique<LeagueProcess>(workerArguments(), false));

  std::set<std::int64_t> ids;
  std::atomic<bool> sent{false};
  std::thread submitter([&] {
    for (int i = 0; i < kRuns; ++i) {
      const LeagueClient::Ticket t = client.ticket(kKey);
      const auto a = client.submit(t, testing::expiringCourse(t.clock), kKey);
      EXPECT_EQ(a.status, 202) << a.body;
      ids.insert(static_cast<std::int64_t>(a.json["id"].number()));
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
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

  waitForTheQueue(std::chrono::seconds(300));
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
    LeagueProcess league(testing::leagueArguments(*db, {"--workers", "0"}));
    TestClient client(league.port());
    for (int i = 0; i < 2 * kRuns; ++i) {
      tickets.push_back(client.ticket(kKey));
      recordings.push_back(testing::expiringCourse(tickets.back().clock));
    }
  }

  // Each run is sent until an answer comes back, while the league is killed
  // again and again at a random moment of the flow.
  std::mt19937 random(4242);
  std::set<std::int64_t> ids;
  std::size_t next = 0;
  int rounds = 0, unanswered = 0, duplicates = 0;
  while (next < recordings.size() && rounds < 400) {
    ++rounds;
    LeagueProcess league(testing::leagueArguments(
        *db, {"--workers", "2", "--lease-seconds", "7", "--verify-seconds", "6", "--attempts", "100"}));
    const int lifeMs = std::uniform_int_distribution(5, 60)(random);
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs));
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
    killer.join();
  }
  ASSERT_EQ(next, recordings.size()) << "the league never took every run";
  std::printf("%d leagues killed; %d submissions unanswered, %d of them already kept\n", rounds, unanswered,
              duplicates);

  // A job leased by a league that was killed comes back when its lease runs out.
  LeagueProcess league(testing::leagueArguments(
      *db, {"--workers", "4", "--lease-seconds", "7", "--verify-seconds", "6", "--attempts", "100"}));
  waitForTheQueue(std::chrono::seconds(300));
  expectEachRunVerifiedOnce(ids, 2 * kRuns);
}

INSTANTIATE_TEST_SUITE_P(Databases, FarmTest, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
