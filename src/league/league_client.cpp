/*
 * Sends the league's HTTP requests over one httplib client and turns each result into an Answer. A
 * course goes through ticket(), which also does the proof of work the league asked for, then
 * submit() with that Ticket, then finalStatus(), which polls by the run's id. Apart from the
 * connection, leagueFormOfWindowRecording() drops the file lines of a window recording and hands
 * the rest to checkLeagueRecording().
 */
#include "league/league_client.h"

#include <algorithm>
#include <thread>

#include "league/storage.h"

namespace quib::league {

LeagueClient::LeagueClient(const std::string& host, int port, std::chrono::seconds patience) : http_(host, port) {
  // Connecting gets at most five seconds however long the patience: 30 seconds of patience give 5
  // to connect and 30 to read, 3 give 3 and 3.
  http_.set_connection_timeout(std::min(patience, std::chrono::seconds(5)));
  http_.set_read_timeout(patience);
}

// A body that does not parse as JSON is still kept in `body`, and `json` stays as it was
// default-made.
LeagueClient::Answer LeagueClient::read(const httplib::Result& result) {
  Answer a;
  // Without a result there is nothing to read, so the status stays 0, which ticket() takes for no
  // answer.
  if (!result) return a;
  a.status = result->status;
  a.body = result->body;
  if (auto j = parseJson(a.body)) a.json = std::move(*j);
  a.retryAfter = result->get_header_value("Retry-After");
  return a;
}

LeagueClient::Answer LeagueClient::post(const std::string& path, const std::string& body, const std::string& claimKey) {
  httplib::Headers headers;
  if (!claimKey.empty()) headers.emplace("X-Claim-Key", claimKey);
  return read(http_.Post(path.c_str(), headers, body, "text/plain"));
}

LeagueClient::Answer LeagueClient::get(const std::string& path) { return read(http_.Get(path.c_str())); }

LeagueClient::Answer LeagueClient::remove(const std::string& path, const std::string& claimKey) {
  return read(http_.Delete(path.c_str(), httplib::Headers{{"X-Claim-Key", claimKey}}));
}

std::optional<LeagueClient::Ticket> LeagueClient::ticket(const std::string& version, const std::string& claimKey,
                                                         std::string& problem, const std::string& daily) {
  const Answer a = post("/api/tickets?version=" + version + (daily.empty() ? "" : "&daily=" + daily), "", claimKey);
  if (a.status != 200) {
    problem = a.status == 0 ? "the league does not answer" : a.json["error"].text();
    // An error answer without an "error" text still needs a reason, so the status stands in for
    // it.
    if (problem.empty()) problem = "the league answered " + std::to_string(a.status);
    return std::nullopt;
  }
  Ticket t{a.json["ticket"].text(), a.json["clock"].text(), {}};
  const int bits = static_cast<int>(a.json["proofBits"].number());
  // This blocks until a proof is found. With no bits asked the proof stays empty, and submit()
  // sends it so.
  if (bits > 0) t.proof = proofFor(t.id, bits);
  return t;
}

LeagueClient::Answer LeagueClient::submit(const Ticket& t, const std::string& recording, const std::string& claimKey,
                                          const std::string& initials) {
  return post("/api/runs?ticket=" + t.id + "&proof=" + t.proof + "&initials=" + initials, recording, claimKey);
}

// The time limit is looked at only before a request, so the call can outlast `within` by one
// request and a pause. When time runs out it returns the last JSON read, whatever its status, and
// with no time at all an empty Json; the caller has to look at the status.
Json LeagueClient::finalStatus(std::int64_t id, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  Json last;
  while (std::chrono::steady_clock::now() < deadline) {
    last = get("/api/runs/" + std::to_string(id)).json;
    const std::string s = last["status"].text();
    if (s == "verified" || s == "rejected" || s == "error") return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return last;
}

std::string proofFor(const std::string& ticket, int bits) {
  // Tries 0, 1, 2 and so on and gives the first number that holds, in decimal. The loop has no
  // upper limit, so its length depends on `bits` alone.
  for (long long n = 0;; ++n) {
    if (proofHolds(ticket, std::to_string(n), bits)) return std::to_string(n);
  }
}

CheckedRecording leagueFormOfWindowRecording(std::string_view text) {
  std::string kept;
  int line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    // A last line without a line break ends at the text's size; `start` then lies past it and the
    // loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view row = text.substr(start, end - start);
    start = end + 1;
    if (!row.starts_with("file ")) {
      kept.append(row);
      // Each kept row gets a line break, even a last one that had none.
      kept += '\n';
      continue;
    }
    // The last space splits the row, so a name may hold spaces: "file A B absent" gives "absent".
    // The prefix tested above holds a space, so the search finds one.
    const std::size_t space = row.rfind(' ');
    std::string_view content = row.substr(space + 1);
    if (content.ends_with('\r')) content.remove_suffix(1);
    if (content != "absent") {
      return CheckedRecording{std::nullopt, "line " + std::to_string(line + 1) +
                                                ": the course did not start from the standard files (" +
                                                std::string(row.substr(0, space)) + ")"};
    }
  }
  return checkLeagueRecording(kept);
}

}  // namespace quib::league
