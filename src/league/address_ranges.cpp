/*
 * Reduces client addresses to ranges, hashes the ranges under a daily salt and limits how often a
 * range may ask. The hasher works out the range itself, while the limiter takes its key and the
 * time from the caller. Each of the two guards its state with its own mutex, so threads can share
 * one object.
 */
#include "league/address_ranges.h"

#include <sys/random.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>

#include "app/sha256.h"

namespace quib::league {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::size_t kMostBuckets = 100'000;

}  // namespace

std::string addressRange(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    // The address is in network order, so b[0] is the first number on any machine.
    const auto* b = reinterpret_cast<const unsigned char*>(&v4.s_addr);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    // An IPv4 address seen through IPv6 is that IPv4 address.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      return std::to_string(v6.s6_addr[12]) + "." + std::to_string(v6.s6_addr[13]) + "." +
             std::to_string(v6.s6_addr[14]) + ".0/24";
    }
    in6_addr masked{};
    // The other ten bytes stay zero, so addresses that share their first 48 bits give the same
    // text.
    for (int i = 0; i < 6; ++i) masked.s6_addr[i] = v6.s6_addr[i];
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &masked, text, sizeof text);
    return std::string(text) + "/48";
  }
  // Text that is no address serves as its own range.
  return address;
}

std::string AddressHasher::hash(const std::string& address, std::int64_t nowMs) {
  std::string salt;
  {
    const std::lock_guard lock(mutex_);
    // The starting day of -1 makes the first call draw a salt as well.
    if (nowMs / kDayMs != day_) {
      day_ = nowMs / kDayMs;
      salt_ = randomHex(32);
    }
    // Copied under the lock, so that the hashing can run outside it.
    salt = salt_;
  }
  return sha256Hex(salt + "|" + addressRange(address));
}

int RateLimiter::take(const std::string& range, std::chrono::steady_clock::time_point now) {
  const std::lock_guard lock(mutex_);
  if (buckets_.size() > kMostBuckets) {
    // Ranges whose buckets have filled up again are as good as new.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double idle = std::chrono::duration<double>(now - it->second.last).count();
      it = it->second.tokens + idle * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  // A new range starts with a full bucket.
  auto [it, added] = buckets_.try_emplace(range, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!added) {
    const double idle = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + idle * rate_);
    b.last = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // A refusal takes no token. With 0.25 tokens left at a rate of 0.5, the wait is 0.75 / 0.5 =
  // 1.5, rounded up to 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_)));
}

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t got = 0;
  while (got < bytes) {
    // One call may give fewer bytes than asked for, so the loop goes on from where it stopped.
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n <= 0) throw std::runtime_error("no random bytes from the system");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : raw) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace quib::league
