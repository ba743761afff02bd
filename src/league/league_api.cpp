/*
 * Answers the league's HTTP requests as JSON, a page, plain text or files. Handlers for tickets,
 * runs and boards work inside guarded, which takes the rate limit where asked, borrows a
 * connection and turns database trouble into 503 answers; health and metrics borrow for
 * themselves. A run starts with ticket, which stores a start clock and a proof size, then goes to
 * submit, which checks the recording, queues it through Storage and rings the doorbell. The claim
 * key's hash links the steps: it can waive the proof, goes in with the run and is asked for again
 * on removal.
 */
#include "league/league_api.h"

#include <cctype>
#include <random>

#include "app/sha256.h"
#include "league/board_answers.h"
#include "league/json.h"
#include "league/league_recording.h"
#include "league/storage.h"
#include "league/time_text.h"

namespace quib::league {

namespace {

// No-store keeps browsers and proxies from reusing an answer, since a status or a board can change
// from one request to the next.
void answer(HttpResponse& response, int status, const std::string& json) {
  response.status = status;
  response.setHeader("Cache-Control", "no-store");
  response.setContent(json + "\n", "application/json");
}

void problem(HttpResponse& response, int status, const std::string& reason) {
  answer(response, status, "{\"error\":" + jsonString(reason) + "}");
}

// The boards and answers written apart from the HTTP layer.
QueryValues queryValues(const HttpRequest& request) { return {request.query.begin(), request.query.end()}; }
void serve(HttpResponse& response, const Answer& a) { answer(response, a.status, a.json); }

void later(HttpResponse& response, int status, int seconds, const std::string& reason) {
  response.setHeader("Retry-After", std::to_string(seconds));
  problem(response, status, reason);
}

// A claim key is the player's own secret: long enough not to be guessed,
// and only its hash is kept.
std::optional<std::string> claimHash(const HttpRequest& request) {
  const std::string key = request.header("X-Claim-Key");
  // A key outside these lengths gives none, and the callers decide: ticket then asks for the
  // proof, while submit and remove refuse.
  if (key.size() < 16 || key.size() > 256) return std::nullopt;
  // The fixed prefix is part of what is hashed: were it changed, keys would no longer match the
  // hashes kept with earlier runs.
  return sha256Hex("quibroll-league claim key|" + key);
}

// Empty initials pass, and so do spaces and dots; bytes outside ASCII do not, which lets submit
// uppercase what remains byte by byte.
bool plainInitials(const std::string& initials) {
  if (initials.size() > 3) return false;
  for (const char c : initials) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.')) {
      return false;
    }
  }
  return true;
}

std::string statusJson(const RunStatus& s) {
  std::string json = "{\"id\":" + std::to_string(s.id) + ",\"status\":" + jsonString(s.status) +
                     ",\"reason\":" + jsonString(s.reason) + ",\"initials\":" + jsonString(s.initials) +
                     ",\"version\":" + jsonString(s.version) + ",\"submittedMs\":" + std::to_string(s.submittedMs);
  // The course, time and rank are written for a verified run alone, so a reader must look at
  // status before expecting them. Assisted wins over a changed speed when both are set.
  if (s.status == "verified") {
    json += ",\"course\":" + std::to_string(s.course) + ",\"total\":" + jsonString(courseTime(s.totalSeconds)) +
            ",\"forfeits\":" + std::to_string(s.forfeits) + ",\"table\":" +
            jsonString(s.assisted       ? "assisted"
                       : s.speedChanged ? "speed"
                                        : "standard") +
            ",\"live\":" + (s.live ? "true" : "false") + ",\"finalDigest\":" + jsonString(s.finalDigest) +
            ",\"rank\":" + (s.rank ? std::to_string(*s.rank) : "null");
  }
  // The extras go in just before the closing brace, so whatever they add must bring its own
  // leading comma.
  return json + runStatusExtras(s) + "}";
}

}  // namespace

void LeagueApi::guarded(const HttpRequest& request, HttpResponse& response, bool limited,
                        const std::function<void(Connections::Borrowed&)>& work) {
  // The limit comes before borrowing, so a request refused for its rate holds no connection.
  if (limited) {
    const int wait = limiter_.take(addresses_.hash(request.remoteAddress, nowMs()), std::chrono::steady_clock::now());
    if (wait > 0) return later(response, 429, wait, "too many requests from your address range; try again later");
  }
  try {
    auto db = connections_.borrow();
    try {
      work(db);
    } catch (const DatabaseBusy&) {
      // Being busy is no sign of a bad connection, so it is passed on without marking this one
      // broken.
      throw;
    } catch (...) {
      // Any other exception may have left the connection in the middle of something, so it is
      // marked before it goes back. This covers whatever work throws, not just database errors.
      db.markBroken();
      throw;
    }
  } catch (const DatabaseBusy&) {
    later(response, 503, 1, "the league is busy; try again in a moment");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quibroll-league: %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
    later(response, 503, 5, "the league cannot reach its database; try again later");
  }
}

// Uses neither the database nor the limiter, because the server asks for refusals on an event
// thread, which must not block.
HttpResponse LeagueApi::refusal(HttpRefusal why) const {
  HttpResponse response;
  switch (why) {
    case HttpRefusal::LengthRequired:
      problem(response, 411, "a request with a body must say its length (Content-Length)");
      break;
    case HttpRefusal::TooLarge: problem(response, 413, recordingTooLarge()); break;
    case HttpRefusal::Stopping: later(response, 503, 5, "the league is stopping; try again in a moment"); break;
  }
  return response;
}

void LeagueApi::answered(const HttpAnswered& a) {
  metrics_.answered(a.response.status, a.milliseconds);
  // The log gets the first 16 characters of the address's hash, not the address itself.
  log_.request(a.request.method, a.request.path, a.response.status, a.milliseconds,
               addresses_.hash(a.request.remoteAddress, nowMs()).substr(0, 16));
}

// The handlers keep this, so the LeagueApi must outlive the routes. The inner lambdas may hold
// request and response by reference because guarded runs them before it returns.
void LeagueApi::addRoutes(HttpRoutes& routes, std::function<int()> openConnections) {
  routes.get("/", [](const HttpRequest&, HttpResponse& response) {
    response.setContent(std::string(leaguePage()), "text/html; charset=utf-8");
  });
  // The browser build under a path of its own, so that the page and the API
  // share one origin: the page asks for its tickets and sends its runs here.
  const bool page = !settings_.webDirectory.empty();
  if (page) {
    routes.files("/play/", settings_.webDirectory);
    // The slash matters: relative links in the page resolve under /play/ only when the address
    // ends with it.
    routes.get("/play", [](const HttpRequest&, HttpResponse& response) { response.redirect("/play/"); });
  }
  routes.get("/api/versions", [this, page](const HttpRequest&, HttpResponse& response) {
    std::string list;
    // Stepping with upper_bound skips the other entries of the same version: with entries a, a and
    // b the list is a, b.
    for (auto v = verifiers_.begin(); v != verifiers_.end(); v = verifiers_.upper_bound(v->first))
      list += (list.empty() ? "" : ",") + jsonString(v->first);
    answer(response, 200,
           "{\"accepted\":[" + list + "],\"page\":" + (page ? std::string("\"/play/\"") : std::string("null")) + "}");
  });
  routes.post("/api/tickets", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, true, [&](Connections::Borrowed& db) { ticket(request, response, db); });
  });
  routes.post("/api/runs", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, true, [&](Connections::Borrowed& db) { submit(request, response, db); });
  });
  // Twelve digits at most make 999999999999, which fits std::int64_t, so std::stoll cannot
  // overflow on what the pattern lets through.
  routes.get(R"(/api/runs/(\d{1,12}))", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, false,
            [&](Connections::Borrowed& db) { runStatus(std::stoll(request.matches[1]), response, db); });
  });
  routes.get(R"(/api/runs/(\d{1,12})/recording)", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, false, [&](Connections::Borrowed& db) {
      const std::string id = request.matches[1];
      if (const auto withheld = recordingWithheld(*db, std::stoll(id), nowMs()))
        return problem(response, 403, *withheld);
      const auto text = Storage(*db).recording(std::stoll(id));
      if (!text) return problem(response, 404, "there is no run " + id);
      response.setHeader("Content-Disposition", "attachment; filename=\"quibroll-run-" + id + ".txt\"");
      response.setContent(*text, "text/plain; charset=us-ascii");
    });
  });
  routes.get(R"(/api/boards/(6|12))", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, false,
            [&](Connections::Borrowed& db) { board(std::stoi(request.matches[1]), request, response, db); });
  });
  routes.get("/api/daily", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, false,
            [&](Connections::Borrowed& db) { serve(response, dailyBoardAnswer(*db, queryValues(request), nowMs())); });
  });
  routes.get("/api/daily/wins", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, false,
            [&](Connections::Borrowed& db) { serve(response, dailyWinsAnswer(*db, queryValues(request), nowMs())); });
  });
  routes.remove(R"(/api/runs/(\d{1,12}))", [this](const HttpRequest& request, HttpResponse& response) {
    guarded(request, response, true,
            [&](Connections::Borrowed& db) { remove(std::stoll(request.matches[1]), request, response, db); });
  });
  // For the operator's monitoring: neither is rate limited.
  routes.get("/healthz", [this](const HttpRequest&, HttpResponse& response) {
    // Not run through guarded, so a failure has to be marked on the connection here, and the
    // exception's own text goes into the answer.
    try {
      auto db = connections_.borrow();
      try {
        db->run("SELECT 1");
      } catch (...) {
        db.markBroken();
        throw;
      }
      answer(response, 200, "{\"status\":\"ok\",\"database\":\"answers\"}");
    } catch (const std::exception& e) {
      answer(response, 503, "{\"status\":\"unavailable\",\"database\":" + jsonString(e.what()) + "}");
    }
  });
  routes.get(
      "/metrics", [this, openConnections = std::move(openConnections)](const HttpRequest&, HttpResponse& response) {
        // Stays empty when the database fails, and the metrics are still rendered with the rest,
        // so a scrape during an outage gets an answer.
        std::optional<std::int64_t> depth;
        try {
          auto db = connections_.borrow();
          try {
            depth = Storage(*db).waiting();
          } catch (...) {
            db.markBroken();
            throw;
          }
        } catch (const std::exception&) {
          // Said by quibroll_league_database_up.
        }
        response.setHeader("Cache-Control", "no-store");
        response.setContent(metrics_.render(depth, openConnections()), "text/plain; version=0.0.4; charset=utf-8");
      });
}

void LeagueApi::ticket(const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db) {
  // A client hears that its build is retired before its player starts.
  const std::string version = request.param("version");
  // A request without a version passes; submit checks the build again from the recording itself.
  if (!version.empty() && !verifiers_.contains(version)) {
    return problem(response, 400, "build " + version + " is not accepted here; get a newer one");
  }
  const auto daily = dailyTicketAsked(*db, queryValues(request), nowMs());
  if (daily && !daily->problem.empty()) return problem(response, 400, daily->problem);
  Storage storage(*db);
  const auto claim = claimHash(request);
  Ticket t;
  t.id = randomHex(16);
  std::random_device entropy;
  // A daily ticket takes its day's clock; another draws from 0 to 8639999 hundredths (24 times
  // 360000, less one), which is 23:59:59.99, so the clock stays within one day.
  t.clockHundredths =
      daily ? daily->clockHundredths : std::uniform_int_distribution<std::int64_t>(0, 24LL * 360000 - 1)(entropy);
  if (daily) t.dailyDay = daily->day;
  t.issuedMs = nowMs();
  // A key that storage already knows costs no proof; without a usable key the ticket is still
  // given, with the full number of bits.
  t.proofBits = claim && storage.claimKeyKnown(*claim) ? 0 : settings_.proofBits;
  // Stored before it is answered, so that a client does not hold a ticket the league has yet to
  // record.
  storage.addTicket(t);
  answer(response, 200,
         "{\"ticket\":" + jsonString(t.id) + ",\"clock\":" + jsonString(clockText(t.clockHundredths)) +
             ",\"proofBits\":" + std::to_string(t.proofBits) +
             ",\"expiresInSeconds\":" + std::to_string(kTicketLifeMs / 1000) + "}");
}

// Recording, build, key, initials and assisted flag are settled before Storage is asked, so a
// request that fails one of these checks leaves nothing in the queue.
void LeagueApi::submit(const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db) {
  const CheckedRecording checked = checkLeagueRecording(request.body);
  if (!checked.recording) return problem(response, 400, checked.problem);
  if (!verifiers_.contains(checked.recording->version)) {
    return problem(response, 400, "build " + checked.recording->version + " is not accepted here");
  }
  const auto claim = claimHash(request);
  if (!claim) return problem(response, 400, "a claim key of 16 to 256 characters is needed (X-Claim-Key)");
  Submission s{*checked.recording,
               request.param("ticket"),
               request.param("proof"),
               request.param("initials"),
               *claim,
               addresses_.hash(request.remoteAddress, nowMs()),
               nowMs()};
  if (!plainInitials(s.initials)) return problem(response, 400, "initials are up to three letters or digits");
  const auto assisted = declaredAssisted(queryValues(request));
  if (!assisted) return problem(response, 400, "assisted is 0, or 1 for a tool-assisted run");
  // A recording marked as written by a solver counts as assisted even when the request declares 0;
  // a declaration of 1 stands whatever the recording says.
  s.assisted = *assisted || checked.recording->writtenBySolver;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF; ab1 becomes AB1.
  for (char& c : s.initials) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Submitted submitted = Storage(*db).submit(s, settings_.largestQueue);
  switch (submitted.outcome) {
    case Submitted::Outcome::Refused: return problem(response, 400, submitted.problem);
    case Submitted::Outcome::QueueFull:
      return later(response, 503, 30, "too many runs are waiting to be verified; try again later");
    case Submitted::Outcome::Duplicate:
      return answer(response, 200, "{\"id\":" + std::to_string(submitted.id) + ",\"duplicate\":true}");
    case Submitted::Outcome::Queued:
      // Rung only for a newly queued run, and after submit has returned, so that a worker woken by
      // it has something to find.
      doorbell_.ring();
      return answer(response, 202, "{\"id\":" + std::to_string(submitted.id) + ",\"status\":\"queued\"}");
  }
}

void LeagueApi::runStatus(std::int64_t id, HttpResponse& response, Connections::Borrowed& db) {
  const auto s = Storage(*db).status(id);
  if (!s) return problem(response, 404, "there is no run " + std::to_string(id));
  answer(response, 200, statusJson(*s));
}

void LeagueApi::board(int course, const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db) {
  const std::string offsetText = request.param("offset");
  const std::string limitText = request.param("limit");
  // Unlike offset and limit, a table that is given but empty does not fall back: it reaches the
  // check below and is refused.
  const std::string table = request.hasParam("table") ? request.param("table") : "standard";
  const auto offset = offsetText.empty() ? std::optional<std::int64_t>(0) : smallNumber(offsetText, 1'000'000'000);
  const auto limit = limitText.empty() ? std::optional<std::int64_t>(50) : smallNumber(limitText, 200);
  if (!offset || !limit || *limit == 0) return problem(response, 400, "offset from 0, limit from 1 to 200");
  if (table == "assisted") return serve(response, assistedBoardAnswer(*db, course, queryValues(request)));
  if (table != "standard" && table != "speed") return problem(response, 400, "table is standard, speed or assisted");
  const BoardPage page = Storage(*db).board(course, table == "speed", *offset, *limit);
  answer(response, 200,
         "{\"course\":" + std::to_string(course) + ",\"table\":" + jsonString(table) +
             ",\"count\":" + std::to_string(page.count) + ",\"offset\":" + std::to_string(*offset) +
             ",\"entries\":" + boardEntriesJson(page) + "}");
}

void LeagueApi::remove(std::int64_t id, const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db) {
  const auto claim = claimHash(request);
  if (!claim) return problem(response, 403, "the run's claim key is needed (X-Claim-Key)");
  // Storage gets the hash, not the key, and tells an unknown run from a wrong key, so the two are
  // answered apart.
  switch (Storage(*db).remove(id, *claim)) {
    case Deletion::Deleted: response.status = 204; return;
    case Deletion::NoSuchRun: return problem(response, 404, "there is no run " + std::to_string(id));
    case Deletion::WrongKey: return problem(response, 403, "that is not the run's claim key");
  }
}

}  // namespace quib::league
