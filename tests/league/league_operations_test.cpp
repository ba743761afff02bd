// What the league tells its operator and its careless clients: refusals on
// the headers alone, /healthz, /metrics, a log line per request, and the
// scratch folders of killed verifications swept away.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "league/league_api.h"
#include "league/scratch_sweep.h"
#include "league_support.h"
#include "raw_http.h"

namespace quib::league {
namespace {

using namespace std::chrono_literals;
using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::RawSocket;

// The league's deadline for a request in these cases; each answer must come
// well before it, so that only a league that waits for the body misses it.
constexpr int kRequestSeconds = 30;
// Multiplying first matters in integers: 30 * 2 / 3 is 20 seconds, while 2 / 3 alone would be 0.
constexpr std::chrono::milliseconds kBeforeTheDeadline{std::chrono::seconds(kRequestSeconds * 2 / 3)};

// A file that cannot be opened gives an empty string, not an error, so a caller looking for the
// absence of something must first know that the log has content.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a folder look untouched for an hour.
void age(const std::filesystem::path& folder) {
  // The time comes from the file clock because last_write_time takes that clock's time points,
  // whose epoch need not be the system clock's.
  std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - 1h);
}

// Follows one league process from its start through four requests, then reads the same four back
// from the metrics and from the log. The order of the requests is part of the test: the log is
// compared with them line by line.
TEST(LeagueOperations, RefusalsOnTheHeadersHealthMetricsAndTheLog) {
  FreshDatabase db("sqlite");
  const std::filesystem::path data = db.folder() / "data";
  // Both folders must exist before the process starts, since the sweep is expected to be over once
  // the LeagueProcess is built. They differ only in age, apart from their names.
  std::filesystem::create_directories(data / "scratch/verify-Aold01");
  std::filesystem::create_directories(data / "scratch/verify-Bnew02");
  age(data / "scratch/verify-Aold01");
  const std::filesystem::path log = db.folder() / "requests.log";
  // The request and idle limits are both 30 seconds, so neither can end a connection within the 20
  // seconds an answer is given. With no workers, the gauge of live workers has a known value, 0.
  const LeagueProcess league(testing::leagueArguments(
      db, {"--data", data.string(), "--workers", "0", "--reference", testing::quickReference(db.folder()).string(),
           "--request-seconds", std::to_string(kRequestSeconds), "--idle-seconds", std::to_string(kRequestSeconds),
           "--log", log.string()}));
  EXPECT_FALSE(std::filesystem::exists(data / "scratch/verify-Aold01")) << "left by a verification killed long ago";
  EXPECT_TRUE(std::filesystem::exists(data / "scratch/verify-Bnew02")) << "young enough to be a live verification's";

  // Both are answered on the headers, the body never sent.
  struct Case {
    std::string request;
    std::string status;
    std::string reason;
  };
  // The first request has no Content-Length at all; the second announces 5000000 bytes against a
  // limit of 1048576. Neither sends a byte of body, so a league that waited for one would give no
  // answer in time.
  const std::vector<Case> cases{
      {"POST /api/tickets HTTP/1.1\r\nHost: league\r\n\r\n", "HTTP/1.1 411",
       "a request with a body must say its length (Content-Length)"},
      {"POST /api/runs?ticket=t HTTP/1.1\r\nHost: league\r\nContent-Length: 5000000\r\n\r\n", "HTTP/1.1 413",
       "the recording is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    RawSocket s("127.0.0.1", league.port());
    s.send(c.request);
    const std::string answer = s.answer(kBeforeTheDeadline);
    EXPECT_TRUE(answer.starts_with(c.status)) << answer;
    const auto json = parseJson(testing::bodyOf(answer));
    // Stops here on a body that is not JSON, because the next line dereferences it.
    ASSERT_TRUE(json) << answer;
    EXPECT_EQ((*json)["error"].text(), c.reason);
  }

  testing::TestClient client(league.port());
  const auto health = client.get("/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json["status"].text(), "ok");
  EXPECT_EQ(client.get("/api/boards/6").status, 200);
  const auto metrics = client.get("/metrics");
  EXPECT_EQ(metrics.status, 200);
  // The count of 4 is the two refusals, /healthz and the board; the /metrics request being
  // answered is not yet in its own figures. Each sample ends in a newline so that a value of 1
  // cannot match the start of 10.
  for (const std::string line : {"quibroll_league_http_responses_total{status=\"411\"} 1\n",
                                 "quibroll_league_http_responses_total{status=\"413\"} 1\n",
                                 "quibroll_league_queue_depth 0\n", "quibroll_league_workers_alive 0\n",
                                 "quibroll_league_database_up 1\n", "quibroll_league_http_request_seconds_count 4\n"}) {
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line << " in\n" << metrics.body;
  }

  // A line for each request, the address only as its range's salted hash.
  std::vector<Json> lines;
  std::istringstream logged(fileText(log));
  for (std::string line; std::getline(logged, line);) {
    const auto json = parseJson(line);
    ASSERT_TRUE(json) << line;
    lines.push_back(*json);
  }
  // At least four, not exactly four, because the /metrics request may have its line too. Stopping
  // here also keeps the indexing below within bounds.
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::pair<std::string, int>> expected{
      {"/api/tickets", 411}, {"/api/runs", 413}, {"/healthz", 200}, {"/api/boards/6", 200}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i]["event"].text(), "request");
    EXPECT_EQ(lines[i]["path"].text(), expected[i].first) << "the query, with its ticket, is not written";
    EXPECT_EQ(lines[i]["status"].number(), expected[i].second);
    EXPECT_EQ(lines[i]["address"].text().size(), 16u);
    // Requests from one address must share one hash, so each line is compared with the first.
    EXPECT_EQ(lines[i]["address"].text(), lines[0]["address"].text());
    EXPECT_GE(lines[i]["ms"].number(), 0);
  }
  // The line count checked above shows that the log was read, so finding nothing here is not
  // merely an empty file.
  EXPECT_EQ(fileText(log).find("127.0.0.1"), std::string::npos);
}

// /healthz and /metrics as a league whose database is out of reach answers them.
TEST(LeagueOperations, ADatabaseOutOfReachIsUnhealthy) {
  LeagueSettings settings;
  // Port 1 is one where a database is not expected to listen, so connecting should fail quickly;
  // connect_timeout bounds the wait if it does not.
  Connections connections("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5");
  const Verifiers verifiers;
  Doorbell doorbell;
  LeagueMetrics metrics;
  testing::TestFolder folder;
  LeagueLog log;
  ASSERT_EQ(log.open(folder.path() / "log"), "");
  LeagueApi api(settings, connections, verifiers, doorbell, metrics, log);
  HttpRoutes routes;
  // The routes are called directly, with no server or socket, so the callback supplies the number
  // of open connections. Its 3 must come out in the metrics below.
  api.addRoutes(routes, [] { return 3; });
  const auto get = [&](const std::string& path) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    return routes.answer(request);
  };
  const HttpResponse health = get("/healthz");
  EXPECT_EQ(health.status, 503);
  EXPECT_NE(health.body.find("\"status\":\"unavailable\""), std::string::npos) << health.body;
  const HttpResponse scraped = get("/metrics");
  // The scrape itself still succeeds: the outage is reported as a value of 0 inside the body,
  // whereas /healthz reports it by its status.
  EXPECT_EQ(scraped.status, 200);
  EXPECT_NE(scraped.body.find("quibroll_league_database_up 0\n"), std::string::npos);
  // The gauge is left out altogether, since a 0 would read as an empty queue.
  EXPECT_EQ(scraped.body.find("quibroll_league_queue_depth"), std::string::npos) << "no depth it could not read";
  EXPECT_NE(scraped.body.find("quibroll_league_http_connections 3\n"), std::string::npos);
}

// Only the verifiers' own folders go, and only once older than a verification can be.
TEST(ScratchSweep, RemovesOnlyOldVerifierFolders) {
  testing::TestFolder folder;
  const std::filesystem::path& root = folder.path();
  struct Entry {
    std::string name;
    bool folder;
    bool old;
    bool removed;
  };
  // Only the first row meets every condition. The others each miss one: too young, five characters
  // after the dash instead of six, another prefix, and a plain file instead of a folder.
  const std::vector<Entry> entries{
      {"verify-a1b2c3", true, true, true}, {"verify-d4e5f6", true, false, false}, {"verify-short", true, true, false},
      {"other-a1b2c3", true, true, false}, {"verify-g7h8i9", false, true, false},
  };
  for (const Entry& e : entries) {
    if (e.folder) {
      // The nested file makes the removal recursive: deleting an empty folder would not be enough.
      std::filesystem::create_directories(root / e.name / "inside");
      std::ofstream(root / e.name / "inside/QUIBROLL.DAT") << "left";
    } else {
      std::ofstream(root / e.name) << "a file";
    }
    // Ageing comes last because creating an entry in a folder renews the folder's modification
    // time.
    if (e.old) age(root / e.name);
  }
  // Aged entries are 3600 seconds old against a limit of 600, and the result is the number of
  // folders removed.
  EXPECT_EQ(sweepScratch(root, std::chrono::seconds(600)), 1);
  for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(root / e.name), !e.removed) << e.name;
  // A root that does not exist counts as nothing to remove, not as a failure.
  EXPECT_EQ(sweepScratch(root / "absent", std::chrono::seconds(600)), 0);
}

}  // namespace
}  // namespace quib::league
