/*
 * Runs the league server as a separate process and speaks to it over HTTP. A run takes one path
 * through these tests: a ticket gives the clock, a course is made for that clock and submitted,
 * the server answers 202 with an id, and the client waits for that id's final status before it
 * reads the tables. The fixture's tests run once for each database kind, and the page test runs on
 * SQLite alone. Each test starts its own server on a fresh database, so ranks and counts begin
 * from nothing.
 */
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;

// 26 characters, within the 16 to 256 that the server asks of a claim key.
constexpr const char* kKey = "a-claim-key-of-my-own-0001";

// The league as a player meets it, on each database, verifying with the
// game itself.
class LeagueServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The macro returns from SetUp when no PostgreSQL server is named. FreshDatabase must not be
    // reached then, because it dereferences postgresServer().
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    db = std::make_unique<FreshDatabase>(GetParam());
  }
  // The extra arguments follow the defaults of leagueArguments, and tests count on a repeated
  // option such as --rate overriding the earlier one. Keep the result in a local of the test: it
  // is then destroyed, and the process killed, before the fixture drops the database.
  std::unique_ptr<LeagueProcess> start(std::vector<std::string> more = {}) {
    return std::make_unique<LeagueProcess>(testing::leagueArguments(*db, std::move(more)));
  }
  std::unique_ptr<FreshDatabase> db;
};

TEST_P(LeagueServerTest, TicketSubmitVerifyRankFetchDelete) {
  const auto league = start({"--workers", "2"});
  TestClient client(league->port());

  // A newcomer works for its first ticket; a known claim key does not.
  const LeagueClient::Ticket first = client.ticket(kKey);
  EXPECT_FALSE(first.proof.empty());
  // The course has to start at the ticket's clock, or the server refuses it with 400.
  const std::string six = testing::expiringCourse(first.clock);
  const auto sent = client.submit(first, six, kKey, "");
  // 202 says only that the run was taken for verification. The verdict comes later, through
  // finalStatus.
  ASSERT_EQ(sent.status, 202) << sent.body;
  const std::int64_t id = static_cast<std::int64_t>(sent.json["id"].number());
  const Json done = client.finalStatus(id);
  ASSERT_EQ(done["status"].text(), "verified") << done["reason"].text();
  EXPECT_EQ(done["course"].number(), 6);
  EXPECT_EQ(done["rank"].number(), 1);
  EXPECT_EQ(done["initials"].text(), "ABC") << "the initials typed in the game name a run sent without any";
  EXPECT_EQ(done["table"].text(), "standard");
  EXPECT_FALSE(done["live"].flag()) << "an hour's course sent at once was not played live";
  EXPECT_EQ(done["finalDigest"].text().size(), 64u);

  // The verdict is the game's own: the same recording verified by hand says the same.
  const VerifierLimits limits = testing::unreachedLimits();
  // The same build with the same limits, run without the server, to show that the league stores
  // the game's total and final digest unaltered.
  Verifier game{testing::verifierProgram(), verifyArguments(limits), false};
  const VerifierRun byHand = runVerifier(game, six, limits, db->folder());
  // The answer is the first line of the verifier's output, so the text is cut at the first newline
  // before it is parsed.
  const auto proof = parseJson(byHand.answer.substr(0, byHand.answer.find('\n')));
  ASSERT_TRUE(proof) << byHand.answer << byHand.errors;
  EXPECT_EQ(done["total"].text(), (*proof)["total"].text());
  EXPECT_EQ(done["finalDigest"].text(), (*proof)["finalDigest"].text());

  // This must come after the first run is in: the same key had to bring a proof of work for its
  // first ticket.
  const LeagueClient::Ticket second = client.ticket(kKey);
  EXPECT_TRUE(second.proof.empty()) << "the claim key has a run now";
  // The course types ABC in the game, but initials sent along with a run win over those, and the
  // table shows them in capitals as XYZ.
  const auto twelve = client.submit(second, testing::expiringCourse(second.clock, 12), kKey, "xyz");
  ASSERT_EQ(twelve.status, 202) << twelve.body;
  const std::int64_t twelveId = static_cast<std::int64_t>(twelve.json["id"].number());
  // Waits for the verdict first, as the twelve-hole table is read next and a run still in the
  // queue may not be on it.
  EXPECT_EQ(client.finalStatus(twelveId)["status"].text(), "verified");

  const auto sixBoard = client.get("/api/boards/6");
  ASSERT_EQ(sixBoard.status, 200);
  ASSERT_EQ(sixBoard.json["entries"].items().size(), 1u);
  EXPECT_EQ(sixBoard.json["entries"].items()[0]["id"].number(), static_cast<double>(id));
  EXPECT_EQ(sixBoard.json["entries"].items()[0]["total"].text(), done["total"].text());
  const auto twelveBoard = client.get("/api/boards/12?offset=0&limit=10");
  ASSERT_EQ(twelveBoard.json["entries"].items().size(), 1u);
  EXPECT_EQ(twelveBoard.json["entries"].items()[0]["initials"].text(), "XYZ");
  // Both runs were played on the standard table, so the speed table stays empty.
  EXPECT_EQ(client.get("/api/boards/12?table=speed").json["count"].number(), 0);
  EXPECT_EQ(client.get("/api/boards/6?limit=500").status, 400);
  EXPECT_EQ(client.get("/api/boards/7").status, 404);

  const auto recording = client.get("/api/runs/" + std::to_string(id) + "/recording");
  EXPECT_EQ(recording.status, 200);
  // The server hands out the canonical text, not the bytes that were submitted.
  EXPECT_EQ(recording.body, checkLeagueRecording(six).recording->canonical);

  // Sending it again gives the run already kept.
  const auto again = client.submit(first, six, kKey);
  // 200 and not 202, because nothing new is queued. The ticket is used already, yet the same
  // recording is answered with its old id; another recording on a used ticket is refused, as the
  // next test shows.
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(again.json["duplicate"].flag());
  EXPECT_EQ(again.json["id"].number(), static_cast<double>(id));

  // The wrong key must be tried first, since the right one removes the run and leaves nothing to
  // refuse.
  EXPECT_EQ(client.remove("/api/runs/" + std::to_string(id), "someone-else's-claim-key").status, 403);
  EXPECT_EQ(client.remove("/api/runs/" + std::to_string(id), kKey).status, 204);
  EXPECT_EQ(client.get("/api/runs/" + std::to_string(id)).status, 404);
  EXPECT_EQ(client.get("/api/boards/6").json["count"].number(), 0);
  EXPECT_EQ(client.get("/").status, 200);

  // Only the key's hash is kept, and the address only as a salted hash.
  const auto stored = db->open()->run("SELECT claim_hash, address_hash FROM runs");
  // Two runs were stored and one was deleted, so a single row shows that the deletion removed the
  // row itself and did not merely hide it.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0]->find(kKey), std::string::npos);
  EXPECT_EQ(stored[0][0]->size(), 64u);
  ASSERT_TRUE(stored[0][1]);
  EXPECT_EQ(stored[0][1]->size(), 64u);
  EXPECT_NE(*stored[0][1], sha256Hex("127.0.0.0/24"));

  // kill gives the exit status, or the negated signal number if the signal ended the process, so 0
  // means that the server caught SIGTERM and left by itself.
  EXPECT_EQ(league->kill(SIGTERM), 0) << "SIGTERM stops the league in good order";
}

TEST_P(LeagueServerTest, RefusedRecordingsEachSayWhy) {
  const auto league = start({"--workers", "1"});
  TestClient client(league->port());
  // One ticket serves every refusal below. A submission refused at once does not use it up, which
  // is why the cut course can still be sent with it at the end.
  const LeagueClient::Ticket t = client.ticket();
  const std::string good = testing::expiringCourse(t.clock);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string recording;
    int status;
    std::string reason;
  };
  const std::vector<Case> cases{
      {replaced("at 20\n", "wait 5s\n"), 400,
       "line 5: \"wait\" is not allowed in a league recording (only clock, at and key)"},
      {good + "dump QUIBROLL.DAT\n", 400, ""},
      {replaced("at 20\n", "at 14\n"), 400, "line 5: at 14 is earlier than the script time, 15.000000000 s"},
      {replaced("# quibroll 1.0.0", "# quibroll 0.9.0"), 400, "build 0.9.0 is not accepted here"},
      {replaced("clock " + t.clock, "clock 00:00:00.00"), 400, "the recording does not start at the ticket's clock"},
      {good + std::string(2 << 20, '#'), 413, "the recording is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const auto a = client.submit(t, c.recording, kKey);
    EXPECT_EQ(a.status, c.status) << a.body;
    if (!c.reason.empty()) {
      EXPECT_EQ(a.json["error"].text(), c.reason);
    }
  }
  EXPECT_EQ(client.submit(t, good, "").json["error"].text(),
            "a claim key of 16 to 256 characters is needed (X-Claim-Key)");
  LeagueClient::Ticket noProof = t;
  // At 4 bits a proof can hold by chance, even an empty one, so zeros are added until it surely
  // fails. The 4 must match the --proof-bits of leagueArguments.
  noProof.proof = "";
  while (proofHolds(t.id, noProof.proof, 4)) noProof.proof += "0";
  EXPECT_EQ(client.submit(noProof, good, kKey).json["error"].text(), "the ticket's proof of work does not hold");
  EXPECT_EQ(client.post("/api/tickets?version=0.9.0").json["error"].text(),
            "build 0.9.0 is not accepted here; get a newer one");
  // Only this build is accepted (where the page is served is the concern of LeagueServesThePage).
  const Json versions = client.get("/api/versions").json;
  ASSERT_EQ(versions["accepted"].items().size(), 1u) << "builds accepted";
  EXPECT_EQ(versions["accepted"].items()[0].text(), "1.0.0");

  // A recording that replays but stops before its course ends is taken,
  // then rejected with the game's reason.
  const std::string cut = good.substr(0, good.find("at 625\n"));
  const auto taken = client.submit(t, cut, kKey);
  ASSERT_EQ(taken.status, 202) << taken.body;
  const Json rejected = client.finalStatus(static_cast<std::int64_t>(taken.json["id"].number()));
  EXPECT_EQ(rejected["status"].text(), "rejected");
  EXPECT_FALSE(rejected["reason"].text().empty());
  // A rejected run uses up its ticket too, so the full course can no longer be sent with it.
  EXPECT_EQ(client.submit(t, good, kKey).json["error"].text(), "the ticket has been used for another run");
}

TEST_P(LeagueServerTest, ClientsAreRateLimitedByAddressRange) {
  // A token comes back only after 1,000 s, longer than the test may take.
  const auto league = start({"--workers", "0", "--rate", "0.001", "--burst", "3", "--queue", "1"});
  TestClient client(league->port());
  const LeagueClient::Ticket a = client.ticket(kKey);
  const LeagueClient::Ticket b = client.ticket(kKey);
  // Two tickets and this submission spend the burst of three. With no workers the run also fills
  // the queue of one, so the 429 below shows that the rate is checked before the queue, whose own
  // answer is 503.
  ASSERT_EQ(client.submit(a, testing::expiringCourse(a.clock), kKey).status, 202);
  const auto full = client.submit(b, testing::expiringCourse(b.clock), kKey);
  EXPECT_EQ(full.status, 429) << "the burst of three is spent: " << full.body;
  EXPECT_FALSE(full.retryAfter.empty());
  EXPECT_GE(std::stoi(full.retryAfter), 1);
  EXPECT_EQ(client.get("/api/boards/6").status, 200) << "reading the tables is not limited";
}

TEST_P(LeagueServerTest, AFullQueueAsksToComeBackLater) {
  const auto league = start({"--workers", "0", "--queue", "1"});
  TestClient client(league->port());
  const LeagueClient::Ticket a = client.ticket(kKey);
  const LeagueClient::Ticket b = client.ticket(kKey);
  // With no workers this run stays queued and fills the queue. The generous default rate keeps the
  // next submission from being refused with 429 instead.
  ASSERT_EQ(client.submit(a, testing::expiringCourse(a.clock), kKey).status, 202);
  const auto full = client.submit(b, testing::expiringCourse(b.clock), kKey);
  EXPECT_EQ(full.status, 503) << full.body;
  EXPECT_EQ(full.retryAfter, "30");
}

// quibroll-league-play, with a stand-in for the window that plays the
// course a player would (it is handed the clock, the data folder and the
// recording's name as the game is): the course is sent and verified.
TEST_P(LeagueServerTest, APlayerClientPlaysTheTicketsCourseAndSendsIt) {
  const auto league = start({"--workers", "1"});
  const std::filesystem::path window = db->folder() / "window.sh";
  std::string course = testing::expiringCourse("00:00:00.00");
  // Drops the header and the clock, since the script writes its own with the clock it is handed.
  // What remains starts at the first at line.
  course = course.substr(course.find("at "));
  {
    // The inner block closes the file before it is run. While it was open for writing, part of the
    // text could still be unwritten and Linux would refuse to execute it.
    std::ofstream out(window);
    // The script exits with 3 if the options come in another order and with 4 if the data folder
    // exists already. It marks the four files absent, as a start from the standard files requires.
    // The quoted 'KEYS' keeps the shell from expanding anything in the course.
    out << R"(#!/bin/sh
[ "$1" = --clock ] && [ "$3" = --data-dir ] && [ "$5" = --record ] || exit 3
[ -e "$4" ] && exit 4
printf '# quibroll 1.0.0\nclock %s\n' "$2" > "$6"
for f in QUIBROLL.DAT QUIBSPED.DAT QUIBFLKR.DAT TEMPQUIB.DAT; do echo "file $f absent" >> "$6"; done
cat >> "$6" <<'KEYS'
)" << course
        << "KEYS\n";
  }
  std::filesystem::permissions(window, std::filesystem::perms::owner_all);
  const std::string command = std::string(QUIBROLL_LEAGUE_PLAY_BINARY) +
                              " http://127.0.0.1:" + std::to_string(league->port()) + " --quibroll " + window.string() +
                              " --claim-key " + (db->folder() / "key").string() + " --wait-seconds " +
                              std::to_string(testing::kTestSeconds / 3) + " > " + (db->folder() / "said").string();
  // The client has to play, send and wait for the verdict before it exits, so its output and the
  // table can be read straight afterwards.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream said(db->folder() / "said");
  std::stringstream text;
  text << said.rdbuf();
  EXPECT_NE(text.str().find("Verified: "), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(", rank 1"), std::string::npos) << text.str();
  TestClient client(league->port());
  EXPECT_EQ(client.get("/api/boards/6").json["count"].number(), 1);
}

// The browser build under /play/, on the API's origin; the tables page
// learns from /api/versions where it is.
TEST(LeagueServesThePage, UnderPlayOnlyWhenThereIsOne) {
  FreshDatabase db("sqlite");
  const std::filesystem::path site = db.folder() / "site";
  std::filesystem::create_directories(site);
  std::ofstream(site / "index.html") << "<p>the page</p>";
  // The length is given because the literal begins with a NUL, at which a plain conversion would
  // stop and leave an empty string.
  const std::string wasmMagic("\0asm", 4);  // a WebAssembly module's first bytes
  std::ofstream(site / "quibroll.wasm", std::ios::binary) << wasmMagic;
  // Lies one folder above the site, exactly where /play/../secret.txt would lead, so the 404 below
  // is not just for a file that does not exist.
  std::ofstream(db.folder() / "secret.txt") << "not for the web";
  {
    // Each league lives in a block of its own, so the first process has ended before the second
    // opens the same database.
    const auto league = std::make_unique<LeagueProcess>(testing::leagueArguments(db, {"--web", site.string()}));
    httplib::Client http("127.0.0.1", league->port());
    const auto index = http.Get("/play/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->body, "<p>the page</p>");
    const auto bare = http.Get("/play");
    ASSERT_TRUE(bare);
    // The client does not follow redirects unless told to, so the 302 itself can be checked.
    EXPECT_EQ(bare->status, 302);
    EXPECT_EQ(bare->get_header_value("Location"), "/play/");
    const auto wasm = http.Get("/play/quibroll.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->body, wasmMagic);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm") << "browsers compile it as it streams";
    const auto outside = http.Get("/play/../secret.txt");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
    const auto versions = http.Get("/api/versions");
    ASSERT_TRUE(versions);
    EXPECT_NE(versions->body.find("\"page\":\"/play/\""), std::string::npos) << versions->body;
  }
  {
    const auto league = std::make_unique<LeagueProcess>(testing::leagueArguments(db, {"--no-web"}));
    httplib::Client http("127.0.0.1", league->port());
    const auto index = http.Get("/play/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 404);
    EXPECT_NE(http.Get("/api/versions")->body.find("\"page\":null"), std::string::npos);
  }
  // The folder exists but has the page in its site subfolder, not at its top. The league must then
  // stop at startup, with the reason on its error output, which goes to the file read below.
  const std::string command = std::string(QUIBROLL_LEAGUE_BINARY) + " --database " + db.where() + " --port 0 --web " +
                              db.folder().string() + " 2>" + (db.folder() / "said").string();
  const int status = std::system(command.c_str());
  // std::system gives a wait status and not the exit code, so the code has to be taken out with
  // WEXITSTATUS.
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a folder without the page is refused";
  std::ifstream said(db.folder() / "said");
  std::stringstream text;
  text << said.rdbuf();
  EXPECT_NE(text.str().find("holds no browser build"), std::string::npos) << text.str();
}

// Runs each TEST_P once per database kind, with the kind as the last part of the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, LeagueServerTest, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
