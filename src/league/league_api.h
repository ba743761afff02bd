#pragma once

#include <functional>

#include "league/address_ranges.h"
#include "league/connections.h"
#include "league/http_routes.h"
#include "league/http_server.h"
#include "league/league_log.h"
#include "league/league_metrics.h"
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
//   GET    /healthz                  200 when the database answers, else 503
//   GET    /metrics                  Prometheus's text format
class LeagueApi {
 public:
  LeagueApi(const LeagueSettings& settings, Connections& connections, const Verifiers& verifiers, Doorbell& doorbell,
            LeagueMetrics& metrics, LeagueLog& log)
      : settings_(settings),
        connections_(connections),
        verifiers_(verifiers),
        doorbell_(doorbell),
        metrics_(metrics),
        log_(log),
        limiter_(settings.ratePerSecond, settings.burst) {}

  void addRoutes(HttpRoutes& routes, std::function<int()> openConnections);
  // What the HTTP server answers before any route, said as every refusal is.
  HttpResponse refusal(HttpRefusal why) const;
  // Each request, once answered: its log line and the metrics.
  void answered(const HttpAnswered& answered);

 private:
  // Each handler runs inside this: the rate limit first, and a busy or
  // unreachable database answered as such.
  void guarded(const HttpRequest& request, HttpResponse& response, bool limited,
               const std::function<void(Connections::Borrowed&)>& work);
  void ticket(const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db);
  void submit(const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db);
  void runStatus(std::int64_t id, HttpResponse& response, Connections::Borrowed& db);
  void board(int course, const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db);
  void remove(std::int64_t id, const HttpRequest& request, HttpResponse& response, Connections::Borrowed& db);

  const LeagueSettings& settings_;
  Connections& connections_;
  const Verifiers& verifiers_;
  Doorbell& doorbell_;
  LeagueMetrics& metrics_;
  LeagueLog& log_;
  RateLimiter limiter_;
  AddressHasher addresses_;
};

// The tables page.
std::string_view leaguePage();

}  // namespace quib::league
