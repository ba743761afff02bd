/*
 * Counts requests, verdicts and workers in atomics, and writes them out as Prometheus text.
 * Threads add to the counters without a lock, and render() reads them one after another, so one
 * output can mix slightly different moments. Times are summed as whole microseconds and turned
 * into seconds only when written.
 */
#include "league/league_metrics.h"

#include <cstdio>

namespace quib::league {

const char* verdictName(VerdictKind kind) {
  switch (kind) {
    case VerdictKind::Verified: return "verified";
    case VerdictKind::Rejected: return "rejected";
    case VerdictKind::Fault: return "fault";
  }
  // Each enumerator returns above, so only a value outside the enumeration comes here.
  return "fault";
}

void LeagueMetrics::answered(int status, double milliseconds) {
  // The bounds are in seconds and the time in milliseconds, hence the factor 1000. 3 ms passes the
  // bounds of 1 and 2.5 ms and stops at index 2 (5 ms); exactly 5 ms stops there too, as a bound
  // includes itself. Above 10 seconds the index is 13, the extra last bucket.
  std::size_t bucket = 0;
  while (bucket < kBounds.size() && milliseconds > kBounds[bucket] * 1000) ++bucket;
  ++buckets_[bucket];
  // Parts of a microsecond are cut off: 1.2345 ms adds 1234.
  requestMicroseconds_ += static_cast<std::uint64_t>(milliseconds * 1000);
  // A status outside 0 to 599 has no slot; it still counts in the histogram above.
  if (status >= 0 && static_cast<std::size_t>(status) < byStatus_.size()) ++byStatus_[static_cast<std::size_t>(status)];
}

void LeagueMetrics::verdict(VerdictKind kind, double milliseconds) {
  // The enumerator's value is the index, so a new kind needs a larger `verdicts_`, and a place in
  // render()'s list to be shown.
  ++verdicts_[static_cast<std::size_t>(kind)];
  verifyMicroseconds_ += static_cast<std::uint64_t>(milliseconds * 1000);
}

std::string LeagueMetrics::render(std::optional<std::int64_t> queueDepth, int openConnections) const {
  std::string out;
  // snprintf cuts what goes past 255 characters, so a longer help text has to be added to `out`
  // directly.
  const auto line = [&out](const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    out += text;
  };
  out +=
      "# HELP quibroll_league_http_request_seconds From a request's headers to its answer being queued.\n"
      "# TYPE quibroll_league_http_request_seconds histogram\n";
  std::uint64_t cumulative = 0;
  // `buckets_` holds each range apart, while Prometheus wants each bucket to include the lower
  // ones: counts of 2, 0 and 3 are written as 2, 2 and 5.
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    cumulative += buckets_[i];
    line("quibroll_league_http_request_seconds_bucket{le=\"%g\"} %llu\n", kBounds[i],
         static_cast<unsigned long long>(cumulative));
  }
  cumulative += buckets_[kBounds.size()];
  line("quibroll_league_http_request_seconds_bucket{le=\"+Inf\"} %llu\n", static_cast<unsigned long long>(cumulative));
  line("quibroll_league_http_request_seconds_sum %.6f\n", static_cast<double>(requestMicroseconds_) / 1e6);
  // The count comes from the same sum as the +Inf bucket, so the two agree even while requests are
  // being counted.
  line("quibroll_league_http_request_seconds_count %llu\n", static_cast<unsigned long long>(cumulative));
  out +=
      "# HELP quibroll_league_http_responses_total Answers by status.\n"
      "# TYPE quibroll_league_http_responses_total counter\n";
  for (std::size_t status = 100; status < byStatus_.size(); ++status) {
    // A status that was not given yet gets no line, which spares the output hundreds of zeros.
    if (byStatus_[status] == 0) continue;
    line("quibroll_league_http_responses_total{status=\"%zu\"} %llu\n", status,
         static_cast<unsigned long long>(byStatus_[status]));
  }
  line(
      "# HELP quibroll_league_http_slow_clients_dropped_total Connections dropped for missing their request's "
      "deadline.\n# TYPE quibroll_league_http_slow_clients_dropped_total counter\n"
      "quibroll_league_http_slow_clients_dropped_total %llu\n",
      static_cast<unsigned long long>(dropped_));
  line(
      "# HELP quibroll_league_http_connections Connections open.\n# TYPE quibroll_league_http_connections gauge\n"
      "quibroll_league_http_connections %d\n",
      openConnections);
  out +=
      "# HELP quibroll_league_verdicts_total Verifications by this process's workers, by how they ended.\n"
      "# TYPE quibroll_league_verdicts_total counter\n";
  std::uint64_t verifications = 0;
  for (const VerdictKind kind : {VerdictKind::Verified, VerdictKind::Rejected, VerdictKind::Fault}) {
    const std::uint64_t n = verdicts_[static_cast<std::size_t>(kind)];
    // Summed from the values written just here, so the total below equals the sum of the three
    // kinds.
    verifications += n;
    line("quibroll_league_verdicts_total{kind=\"%s\"} %llu\n", verdictName(kind), static_cast<unsigned long long>(n));
  }
  line(
      "# HELP quibroll_league_verifications_total Verifications by this process's workers (rate() gives them a "
      "second).\n# TYPE quibroll_league_verifications_total counter\nquibroll_league_verifications_total %llu\n",
      static_cast<unsigned long long>(verifications));
  line(
      "# HELP quibroll_league_verification_seconds_total Time spent verifying.\n"
      "# TYPE quibroll_league_verification_seconds_total counter\nquibroll_league_verification_seconds_total %.6f\n",
      static_cast<double>(verifyMicroseconds_) / 1e6);
  line(
      "# HELP quibroll_league_workers_alive Worker threads of this process.\n"
      "# TYPE quibroll_league_workers_alive gauge\nquibroll_league_workers_alive %d\n",
      workersAlive_.load());
  line(
      "# HELP quibroll_league_database_up Whether the database answered this scrape.\n"
      "# TYPE quibroll_league_database_up gauge\nquibroll_league_database_up %d\n",
      queueDepth ? 1 : 0);
  // Without an answer from the database the depth is left out, since a 0 would read as an empty
  // queue.
  if (queueDepth) {
    line(
        "# HELP quibroll_league_queue_depth Runs waiting for a verdict, in the whole league.\n"
        "# TYPE quibroll_league_queue_depth gauge\nquibroll_league_queue_depth %lld\n",
        static_cast<long long>(*queueDepth));
  }
  return out;
}

}  // namespace quib::league
