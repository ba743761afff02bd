#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "league/json.h"
#include "league/league_recording.h"

namespace quib::league {

// A client of a league: what `quibroll-league-play` and the tests use.
class LeagueClient {
 public:
  // `patience` bounds the wait for each answer (the tests, on a busy
  // machine, wait longer than a player).
  LeagueClient(const std::string& host, int port, std::chrono::seconds patience = std::chrono::seconds(10));

  struct Answer {
    int status = 0;  // 0 when no answer came
    std::string body;
    Json json;
    std::string retryAfter;
  };
  Answer post(const std::string& path, const std::string& body = "", const std::string& claimKey = "");
  Answer get(const std::string& path);
  Answer remove(const std::string& path, const std::string& claimKey);

  struct Ticket {
    std::string id;
    std::string clock;
    std::string proof;  // the proof of work done for it, if it asked for one
  };
  // A ticket for a course of this build, its proof of work done; none, with
  // the league's reason in `problem`, when it gives none. With `daily` (a
  // UTC date), a ticket of that day's daily course.
  std::optional<Ticket> ticket(const std::string& version, const std::string& claimKey, std::string& problem,
                               const std::string& daily = "");
  Answer submit(const Ticket& ticket, const std::string& recording, const std::string& claimKey,
                const std::string& initials = "");
  // Follows a run until it is verified, rejected or in error; its last status.
  Json finalStatus(std::int64_t id, std::chrono::seconds within);

 private:
  static Answer read(const httplib::Result& result);
  httplib::Client http_;
};

// Answers a ticket's proof of work.
std::string proofFor(const std::string& ticket, int bits);

// A recording made in the window from an empty data folder, as the league
// takes it: its `file NAME absent` lines say only that the course started
// from the standard files, and go; any other file line is a course that did
// not start from them, and is refused.
CheckedRecording leagueFormOfWindowRecording(std::string_view text);

}  // namespace quib::league
