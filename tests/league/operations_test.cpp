// What an operator does beside a running league: back it up and restore it,
// and read one log line per verdict.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "league/log_line.h"
#include "league/verdict.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;
using testing::TestFolder;

constexpr const char* kKey = "the-operations-test-claim-key";

// A command's exit status and what it printed, both streams.
struct Ran {
  int status = -1;
  std::string output;
};
Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return ran;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, n);
  const int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}
std::string league() { return QUIBROLL_LEAGUE_BINARY; }

// Runs sent one after another, each until its verdict.
std::set<std::int64_t> sendVerified(TestClient& client, int count) {
  std::set<std::int64_t> ids;
  for (int i = 0; i < count; ++i) {
    const LeagueClient::Ticket t = client.ticket(kKey);
    const auto sent = client.submit(t, testing::expiringCourse(t.clock), kKey);
    EXPECT_EQ(sent.status, 202) << sent.body;
    const auto id = static_cast<std::int64_t>(sent.json["id"].number());
    EXPECT_EQ(client.finalStatus(id)["status"].text(), "verified");
    ids.insert(id);
  }
  return ids;
}

// Every run's status and total, as the league answers them (its rank may
// change as better runs come in).
std::map<std::int64_t, std::string> answers(TestClient& client, const std::set<std::int64_t>& ids) {
  std::map<std::int64_t, std::string> out;
  for (const std::int64_t id : ids) {
    const Json s = client.get("/api/runs/" + std::to_string(id)).json;
    out[id] = s["status"].text() + " " + s["total"].text();
  }
  return out;
}

class BackupTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      LEAGUE_NEEDS_POSTGRES();
      if (run("pg_dump --version").status != 0) {
        if (testing::inCi()) FAIL() << "CI backs PostgreSQL up with pg_dump (postgresql-client)";
        GTEST_SKIP() << "no pg_dump here";
      }
    }
    db = std::make_unique<FreshDatabase>(GetParam());
    reference = testing::quickReference(db->folder());
  }

  // A short lease: a run the backup caught in the middle of its
  // verification is verified again once its lease runs out; the worker
  // renews it while a verifier runs.
  std::unique_ptr<LeagueProcess> start(const std::string& where) {
    return std::make_unique<LeagueProcess>(std::vector<std::string>{"--database",
                                                                    where,
                                                                    "--port",
                                                                    "0",
                                                                    "--verifier",
                                                                    testing::verifierProgram(),
                                                                    "--rate",
                                                                    "1000",
                                                                    "--burst",
                                                                    "100000",
                                                                    "--proof-bits",
                                                                    "4",
                                                                    "--verify-seconds",
                                                                    std::to_string(testing::kTestSeconds / 3),
                                                                    "--workers",
                                                                    "1",
                                                                    "--no-web",
                                                                    "--reference",
                                                                    reference.string(),
                                                                    "--lease-seconds",
                                                                    "3"});
  }

  // The backup taken while runs come in, as the operator's guide says.
  Ran backUp(const std::filesystem::path& to) {
    if (GetParam() == "sqlite") return run(league() + " --database " + db->where() + " --backup " + to.string());
    return run("pg_dump --format=custom --file=" + to.string() + " '" + db->where() + "'");
  }
  Ran restore(const std::filesystem::path& from, const FreshDatabase& into) {
    if (GetParam() == "sqlite") return run(league() + " --database " + into.where() + " --restore " + from.string());
    return run("pg_restore --no-owner --exit-on-error --dbname='" + into.where() + "' " + from.string());
  }

  std::unique_ptr<FreshDatabase> db;
  std::filesystem::path reference;
};

// A backup taken while runs come in holds every run verified before it
// began, and a league started on its restored copy answers for them as the
// first did; nothing sent meanwhile is lost from the first.
TEST_P(BackupTest, ABackupTakenWhileRunsComeInRestoresToAWorkingLeague) {
  auto first = start(db->where());
  TestClient client(first->port());
  const std::set<std::int64_t> before = sendVerified(client, 3);
  const auto answered = answers(client, before);

  std::set<std::int64_t> meanwhile;
  std::atomic<bool> backedUp{false};
  std::jthread sender([&] {
    // Runs keep coming until the backup is over, two at least.
    while (!backedUp || meanwhile.size() < 2) {
      try {
        const auto ids = sendVerified(client, 1);
        meanwhile.insert(ids.begin(), ids.end());
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
      }
    }
  });
  const std::filesystem::path copy = db->folder() / "league.backup";
  const Ran backup = backUp(copy);
  backedUp = true;
  sender.join();
  ASSERT_EQ(backup.status, 0) << backup.output;
  EXPECT_FALSE(std::filesystem::exists(copy.string() + ".partial"));
  EXPECT_EQ(answers(client, meanwhile).size(), meanwhile.size());
  first.reset();

  FreshDatabase restored(GetParam());
  const Ran put = restore(copy, restored);
  ASSERT_EQ(put.status, 0) << put.output;
  auto second = start(restored.where());
  TestClient again(second->port());
  EXPECT_EQ(answers(again, before), answered);
  // What came in during the backup is there whole or not at all: verified,
  // or queued again and verified by the restored league.
  const auto kept = restored.open()->run("SELECT COUNT(*) FROM runs");
  EXPECT_GE(std::stoll(*kept[0][0]), static_cast<long long>(before.size()));
  EXPECT_LE(std::stoll(*kept[0][0]), static_cast<long long>(before.size() + meanwhile.size()));
  for (const Row& r : restored.open()->run("SELECT id FROM runs")) {
    EXPECT_EQ(again.finalStatus(std::stoll(*r[0]))["status"].text(), "verified") << *r[0];
  }
  EXPECT_EQ(again.get("/api/boards/6").json["count"].number(), std::stod(*kept[0][0]))
      << "every run kept is on the board once";
  const std::set<std::int64_t> after = sendVerified(again, 1);
  EXPECT_FALSE(before.contains(*after.begin())) << "a run sent to the restored league gets an id of its own";
  EXPECT_EQ(second->kill(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, BackupTest, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

// Copies that would do harm are refused, and leave the database as it was.
TEST(SqliteBackup, WhatWillNotDoIsRefused) {
  FreshDatabase db("sqlite");
  db.open()->script("CREATE TABLE runs (id INTEGER); INSERT INTO runs VALUES (7);");
  TestFolder folder;
  folder.write("not-a-database", "hello\n");
  openSqlite((folder.path() / "no-league.sqlite").string())->script("CREATE TABLE other (x)");
  struct Case {
    std::string arguments;
    std::string says;
  };
  const std::vector<Case> cases{
      {"--restore " + (folder.path() / "not-a-database").string(), "not restored: "},
      {"--restore " + (folder.path() / "no-league.sqlite").string(), "holds no league (no table of runs)"},
      {"--restore " + (folder.path() / "missing.sqlite").string(), "not restored: cannot open"},
      {"--backup " + (folder.path() / "no-folder" / "copy").string(), "no backup: "},
  };
  for (const Case& c : cases) {
    const Ran ran = run(league() + " --database " + db.where() + " " + c.arguments);
    EXPECT_EQ(ran.status, 1) << c.arguments << ": " << ran.output;
    EXPECT_NE(ran.output.find(c.says), std::string::npos) << c.arguments << ": " << ran.output;
    EXPECT_EQ(*db.open()->run("SELECT id FROM runs")[0][0], "7") << c.arguments;
  }
  const Ran postgres = run(league() + " --database postgresql://league@127.0.0.1:1/league --backup x");
  EXPECT_EQ(postgres.status, 2);
  EXPECT_NE(postgres.output.find("pg_dump"), std::string::npos) << postgres.output;
}

// The league's output kept in a file: its first line says where it serves,
// the JSON lines after it are its log.
class LoggedLeague {
 public:
  LoggedLeague(std::vector<std::string> arguments, std::filesystem::path log) : log_(std::move(log)) {
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != test) _exit(127);
      const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(fd, 1);
      std::vector<char*> argv;
      static std::string program = QUIBROLL_LEAGUE_BINARY;
      argv.push_back(program.data());
      for (auto& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    // The first line comes once the builds are admitted; a league that
    // stops instead is waited for.
    while (lines().empty()) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("the league did not start");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string first = lines()[0];
    port_ = std::stoi(first.substr(first.find("127.0.0.1:") + 10));
  }
  ~LoggedLeague() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LoggedLeague(const LoggedLeague&) = delete;
  LoggedLeague& operator=(const LoggedLeague&) = delete;

  int port() const { return port_; }
  // The whole lines written so far.
  std::vector<std::string> lines() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> out;
    std::string text = all.str();
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      out.push_back(text.substr(at, end - at));
    }
    return out;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// A log line is one JSON object, whatever its texts hold.
TEST(LeagueLog, ALineIsOneJsonObject) {
  const std::string line =
      LogLine("verdict").text("reason", "a \"quoted\"\nsecond line\x01").number("run", -42).flag("live", true).line();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const auto json = parseJson(line);
  ASSERT_TRUE(json) << line;
  EXPECT_EQ((*json).names, (std::vector<std::string>{"time", "event", "reason", "run", "live"}));
  EXPECT_EQ((*json)["event"].text(), "verdict");
  EXPECT_EQ((*json)["reason"].text(), "a \"quoted\"\nsecond line\x01");
  EXPECT_EQ((*json)["run"].number(), -42);
  EXPECT_TRUE((*json)["live"].flag());
  EXPECT_TRUE(std::regex_match((*json)["time"].text(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

// Each verification writes one JSON line, whole, saying what it proved.
TEST(LeagueLog, OneJsonLinePerVerdict) {
  FreshDatabase db("sqlite");
  const auto reference = testing::quickReference(db.folder());
  LoggedLeague league(testing::leagueArguments(db, {"--workers", "2", "--no-web", "--reference", reference.string()}),
                      db.folder() / "league.log");
  TestClient client(league.port());
  std::map<std::int64_t, Json> verdicts;
  for (const std::int64_t id : sendVerified(client, 3)) verdicts[id] = client.finalStatus(id);

  // The line follows the verdict's commit: it is waited for.
  std::map<std::int64_t, std::vector<Json>> logged;
  while (logged.size() < verdicts.size()) {
    logged.clear();
    for (const std::string& line : league.lines()) {
      if (!line.starts_with("{")) continue;
      const auto json = parseJson(line);
      ASSERT_TRUE(json) << "not JSON: " << line;
      ASSERT_TRUE((*json)["time"].text().ends_with("Z")) << line;
      if ((*json)["event"].text() == "verdict")
        logged[static_cast<std::int64_t>((*json)["run"].number())].push_back(*json);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& [id, status] : verdicts) {
    ASSERT_EQ(logged[id].size(), 1u) << "run " << id;
    const Json& line = logged[id][0];
    EXPECT_EQ(line["outcome"].text(), "verified");
    EXPECT_EQ(line["course"].number(), 6);
    EXPECT_EQ(line["build"].text(), testing::kBuild);
    EXPECT_EQ(line["attempt"].number(), 1);
    EXPECT_TRUE(line["written"].flag());
    EXPECT_EQ(courseSeconds(status["total"].text()), static_cast<int>(line["totalSeconds"].number())) << id;
  }
}

}  // namespace
}  // namespace quib::league
