/*
 * Starts a real league process on a fresh database and checks its daily course and its assisted
 * table over HTTP. The fixture builds the database, the league on it and a client on the league's
 * port, in that order. The first two tests take tickets, post recordings made for each ticket's
 * clock, wait for the verdicts and then read the boards. The last one runs the player's program
 * from the shell instead and compares what it printed with the league's answers.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/script.h"
#include "league/daily_course.h"
#include "league/worker.h"
#include "league_support.h"

namespace quib::league {
namespace {

using testing::FreshDatabase;
using testing::LeagueProcess;
using testing::TestClient;

constexpr const char* kKey = "a-claim-key-for-the-tables-01";

// The daily course and the assisted table as a player meets them, through
// the league's API, verified by the game itself.
class LeagueTables : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") LEAGUE_NEEDS_POSTGRES();
    // The order matters: the league's arguments need the database and its folder, and the client
    // needs the port of the running league.
    db = std::make_unique<FreshDatabase>(GetParam());
    league = std::make_unique<LeagueProcess>(testing::leagueArguments(
        *db, {"--workers", "2", "--reference", testing::quickReference(db->folder()).string()}));
    client = std::make_unique<TestClient>(league->port());
  }

  // Posts a recording and gives the new run's id. A 202 says the run was taken, not that it is
  // verified, so callers go on to finalStatus. A refusal marks the test failed but does not stop
  // it here.
  std::int64_t sent(const std::string& path, const std::string& recording) {
    const auto answer = client->post(path, recording, kKey);
    EXPECT_EQ(answer.status, 202) << answer.body;
    return static_cast<std::int64_t>(answer.json["id"].number());
  }

  // Members are destroyed in reverse, so the client and the league go before the database they
  // use.
  std::unique_ptr<FreshDatabase> db;
  std::unique_ptr<LeagueProcess> league;
  std::unique_ptr<TestClient> client;
};

TEST_P(LeagueTables, TheDailyCourseHasOneClockADayAndABoardOfItsOwn) {
  // Today by the league's clock; asked again should midnight pass meanwhile.
  std::string day;
  LeagueClient::Answer first, second;
  do {
    day = utcDay(nowMs());
    first = client->post("/api/tickets?version=1.0.0&daily=" + day, "", kKey);
    // Asks again only when a request failed and the day has changed since it was read: a day read
    // just before midnight may be over when the league sees it. A failure within the same day ends
    // the loop and is reported by the asserts below.
    second = client->post("/api/tickets?version=1.0.0&daily=" + day, "", kKey);
  } while ((first.status != 200 || second.status != 200) && utcDay(nowMs()) != day);
  ASSERT_EQ(first.status, 200) << first.body;
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(first.json["clock"].text(), second.json["clock"].text()) << "the same clock for everyone";
  EXPECT_NE(first.json["ticket"].text(), second.json["ticket"].text());
  // A day yet to come is refused, and the refusal must not give its clock away.
  const auto tomorrow = client->post("/api/tickets?version=1.0.0&daily=" + utcDay(nowMs() + kDayMs), "", kKey);
  EXPECT_EQ(tomorrow.status, 400);
  EXPECT_NE(tomorrow.json["error"].text().find("has not begun"), std::string::npos) << tomorrow.body;
  EXPECT_EQ(tomorrow.json["clock"].text(), "");

  // Put together by hand, as the ticket came from a daily request; the proof is worked out from
  // the ticket's text and the number of bits the league asked for.
  const LeagueClient::Ticket ticket{
      first.json["ticket"].text(), first.json["clock"].text(),
      proofFor(first.json["ticket"].text(), static_cast<int>(first.json["proofBits"].number()))};
  const std::int64_t id =
      sent("/api/runs?ticket=" + ticket.id + "&proof=" + ticket.proof, testing::expiringCourse(ticket.clock));
  const Json done = client->finalStatus(id);
  ASSERT_EQ(done["status"].text(), "verified") << done["reason"].text();
  EXPECT_EQ(done["daily"].text(), day);
  // First, as the fresh database holds no other run.
  EXPECT_EQ(done["rank"].number(), 1);
  EXPECT_EQ(client->submit(ticket, testing::expiringCourse(ticket.clock, 12), kKey).status, 400)
      << "a daily ticket is used once too";

  // Names the day the ticket was for, so that a midnight passing since then does not change the
  // board asked for.
  const auto board = client->get("/api/daily?course=6&day=" + day);
  ASSERT_EQ(board.status, 200) << board.body;
  EXPECT_EQ(board.json["clock"].text(), ticket.clock);
  EXPECT_FALSE(board.json["final"].flag());
  ASSERT_EQ(board.json["entries"].items().size(), 1u);
  EXPECT_EQ(board.json["entries"].items()[0]["id"].number(), static_cast<double>(id));
  EXPECT_EQ(client->get("/api/boards/6").json["count"].number(), 0) << "daily runs are not on the open boards";
  EXPECT_EQ(client->get("/api/daily?course=6&day=" + utcDay(nowMs() + kDayMs)).status, 404);
  EXPECT_EQ(client->get("/api/daily?course=7").status, 400);
  const auto recording = client->get("/api/runs/" + std::to_string(id) + "/recording");
  EXPECT_EQ(recording.status, 403) << "nobody plays the day by another's keys";
  const auto wins = client->get("/api/daily/wins?course=6");
  ASSERT_EQ(wins.status, 200) << wins.body;
  EXPECT_EQ(wins.json["entries"].items().size(), 0u) << "today's board is not final";
}

TEST_P(LeagueTables, SolvedAndDeclaredRunsGoToTheAssistedTableWithASummaryOfTheirKeys) {
  const LeagueClient::Ticket solvedTicket = client->ticket(kKey);
  std::string solved = testing::expiringCourse(solvedTicket.clock);
  // The mark goes in as the second line, leaving the recording's first line in place: with a first
  // line of 16 characters the newline is at 16 and the mark starts at 17.
  solved.insert(solved.find('\n') + 1, std::string(kSolverMark) + "\n");
  // Sent without the assisted parameter: the mark in the recording must be enough to move it to
  // the assisted table.
  const std::int64_t solvedId = sent("/api/runs?ticket=" + solvedTicket.id + "&proof=" + solvedTicket.proof, solved);
  const LeagueClient::Ticket declaredTicket = client->ticket(kKey);
  const std::string declared = testing::expiringCourse(declaredTicket.clock);
  // A value other than 0 or 1 is refused without using up the ticket, which the next line sends
  // again and expects to be taken.
  EXPECT_EQ(client->post("/api/runs?ticket=" + declaredTicket.id + "&assisted=yes", declared, kKey).status, 400);
  const std::int64_t declaredId = sent("/api/runs?ticket=" + declaredTicket.id + "&assisted=1", declared);
  const LeagueClient::Ticket handTicket = client->ticket(kKey);
  const std::string hand = testing::expiringCourse(handTicket.clock);
  const std::int64_t handId = sent("/api/runs?ticket=" + handTicket.id + "&assisted=0", hand);

  for (const auto& [id, recording] :
       std::vector<std::pair<std::int64_t, std::string>>{{solvedId, solved}, {declaredId, declared}, {handId, hand}}) {
    const Json done = client->finalStatus(id);
    ASSERT_EQ(done["status"].text(), "verified") << done["reason"].text();
    EXPECT_EQ(done["assisted"].flag(), id != handId) << id;
    EXPECT_EQ(done["table"].text(), id != handId ? "assisted" : "standard") << id;
    // The league's count of keys is held against the one the checker finds in the same recording
    // here.
    EXPECT_EQ(done["input"]["keys"].number(), checkLeagueRecording(recording).recording->keys);
    EXPECT_GT(done["input"]["shortestGapMs"].number(), 0);
  }
  const auto assisted = client->get("/api/boards/6?table=assisted");
  ASSERT_EQ(assisted.status, 200) << assisted.body;
  EXPECT_EQ(assisted.json["count"].number(), 2);
  // With no table named, the board is the standard one, so the run played by hand stands there
  // alone.
  const auto open = client->get("/api/boards/6");
  ASSERT_EQ(open.json["entries"].items().size(), 1u);
  EXPECT_EQ(open.json["entries"].items()[0]["id"].number(), static_cast<double>(handId));
  EXPECT_EQ(client->get("/api/boards/6?table=other").status, 400);
}

// quibroll-league-play --daily, with a stand-in for the window that plays
// the course it is handed the clock of, as the game would be.
TEST_P(LeagueTables, ThePlayersClientPlaysTodaysDailyCourse) {
  const std::filesystem::path window = db->folder() / "window.sh";
  std::string keys = testing::expiringCourse("00:00:00.00");
  // Keeps the key lines and drops the head with its placeholder clock; the script writes a head of
  // its own with the clock it is given.
  keys = keys.substr(keys.find("at "));
  // The script takes the clock as its second argument and the recording's path as its sixth. The
  // first write truncates that file and the later ones append. The quoted KEYS keeps the shell
  // from expanding anything in the key lines.
  std::ofstream(window) << "#!/bin/sh\n"
                           "printf '# quibroll 1.0.0\\nclock %s\\n' \"$2\" > \"$6\"\n"
                           "for f in QUIBROLL.DAT QUIBSPED.DAT QUIBFLKR.DAT TEMPQUIB.DAT; do\n"
                           "  echo \"file $f absent\" >> \"$6\"\n"
                           "done\n"
                           "cat >> \"$6\" <<'KEYS'\n"
                        << keys << "KEYS\n";
  // The client runs the script as a program, so it must be executable.
  std::filesystem::permissions(window, std::filesystem::perms::owner_all);
  const std::filesystem::path said = db->folder() / "said";
  const std::string command = std::string(QUIBROLL_LEAGUE_PLAY_BINARY) +
                              " http://127.0.0.1:" + std::to_string(league->port()) + " --daily --quibroll " +
                              window.string() + " --claim-key " + (db->folder() / "key").string() + " --wait-seconds " +
                              std::to_string(testing::kTestSeconds / 3) + " > " + said.string();
  // Blocks until the client has exited, so its output is complete when it is read below.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(said);
  std::stringstream text;
  text << in.rdbuf();
  const std::string opening = "The daily course of ";
  ASSERT_EQ(text.str().rfind(opening, 0), 0u) << text.str();
  // The day comes from the client's own words, the 10 characters after the 20 of the opening, and
  // not from the clock here, which may have passed midnight.
  const std::string day = text.str().substr(opening.size(), 10);
  EXPECT_NE(text.str().find(", rank 1 on the daily course of " + day), std::string::npos) << text.str();
  const auto board = client->get("/api/daily?course=6&day=" + day);
  EXPECT_EQ(board.json["count"].number(), 1) << board.body;
  // The clock the client announced must be the one the league shows on that day's board.
  EXPECT_NE(text.str().find(" starts at " + board.json["clock"].text() + "."), std::string::npos) << text.str();
}

INSTANTIATE_TEST_SUITE_P(Databases, LeagueTables, ::testing::ValuesIn(testing::databaseKinds()), testing::kindName);

}  // namespace
}  // namespace quib::league
