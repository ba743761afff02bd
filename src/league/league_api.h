#pragma once

#include <httplib.h>

#include "league/address_ranges.h"
#include "league/connections.h"
#include "league/league_settings.h"
#include "league/worker.h"

namespace quib::league {

// The league's HTTP interface:
//   GET    /                         the tables page
//   GET    /api/versions             the builds accepted
//   POST   /api/tickets?version=V    a start clock (and a proof of work without X-Claim-Key)
//   POST   /api/runs?ticket=T&initials=ABC&proof=P   the recording as the body, X-Claim-Key
//   GET    /api/runs/ID              its status
//   GET    /api/runs/ID/recording    the recording
//   GET    /api/boards/6, /12        ?offset=0&limit=50&table=standard|speed
//   DELETE /api/runs/ID              with X-Claim-Key
class LeagueApi {
 public:
  LeagueApi(const LeagueSettings& settings, Connections& connections, const Verifiers& verifiers, Doorbell& doorbell)
      : settings_(settings),
        connections_(connections),
        verifiers_(verifiers),
        doorbell_(doorbell),
        limiter_(settings.ratePerSecond, settings.burst) {}

  void addRoutes(httplib::Server& server);

 private:
  // Each handler runs inside this: the rate limit first, and a busy or
  // unreachable database answered as such.
  void guarded(const httplib::Request& request, httplib::Response& response, bool limited,
               const std::function<void(Connections::Borrowed&)>& work);
  void ticket(const httplib::Request& request, httplib::Response& response, Connections::Borrowed& db);
  void submit(const httplib::Request& request, httplib::Response& response, Connections::Borrowed& db);
  void runStatus(std::int64_t id, httplib::Response& response, Connections::Borrowed& db);
  void board(int course, const httplib::Request& request, httplib::Response& response, Connections::Borrowed& db);
  void remove(std::int64_t id, const httplib::Request& request, httplib::Response& response, Connections::Borrowed& db);

  const LeagueSettings& settings_;
  Connections& connections_;
  const Verifiers& verifiers_;
  Doorbell& doorbell_;
  RateLimiter limiter_;
  AddressHasher addresses_;
};

// The tables page.
std::string_view leaguePage();

}  // namespace quib::league
