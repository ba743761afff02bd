#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace quib::league {

// The range a client address belongs to: an IPv4 address's /24, an IPv6
// address's /48. Limits apply to a range, since one client may hold many
// addresses of it.
std::string addressRange(const std::string& address);

// Addresses are never kept as they are: a range is hashed with a salt that
// lives only in memory and is drawn anew every day, so that yesterday's
// hashes cannot be linked to anyone.
class AddressHasher {
 public:
  std::string hash(const std::string& address, std::int64_t nowMs);

 private:
  std::mutex mutex_;
  std::int64_t day_ = -1;
  std::string salt_;
};

// A token bucket per address range: `burst` requests at once, then `rate`
// a second.
class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}

  // Zero when the request may go ahead, else the seconds to wait.
  int take(const std::string& range, std::chrono::steady_clock::time_point now);

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last;
  };
  double rate_;
  double burst_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

// Random bytes from the system, as hexadecimal.
std::string randomHex(std::size_t bytes);

}  // namespace quib::league
