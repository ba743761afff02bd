#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace quib::league {

// What a verification ended in, as the metrics and the log count it.
enum class VerdictKind { Verified, Rejected, Fault };
const char* verdictName(VerdictKind kind);

// The league's counters, gauges and request latency histogram, written in
// Prometheus's text format. Each process counts its own: a front end its
// requests, a worker process its verifications.
class LeagueMetrics {
 public:
  void answered(int status, double milliseconds);
  void dropped() { ++dropped_; }
  void verdict(VerdictKind kind, double milliseconds);
  void workerStarted() { ++workersAlive_; }
  void workerStopped() { --workersAlive_; }

  // The queue's depth comes from the database; none when it does not answer.
  std::string render(std::optional<std::int64_t> queueDepth, int openConnections) const;

  // The histogram's upper bounds, in seconds.
  static constexpr std::array<double, 13> kBounds{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                  0.25,  0.5,    1,     2.5,  5,     10};

 private:
  std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> buckets_{};  // the last: above every bound
  std::atomic<std::uint64_t> requestMicroseconds_{0};
  std::array<std::atomic<std::uint64_t>, 600> byStatus_{};
  std::atomic<std::uint64_t> dropped_{0};
  std::array<std::atomic<std::uint64_t>, 3> verdicts_{};
  std::atomic<std::uint64_t> verifyMicroseconds_{0};
  std::atomic<int> workersAlive_{0};
};

}  // namespace quib::league
