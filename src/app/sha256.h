#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// SHA-256 (FIPS 180-4), for the digests that identify a recording and the
// state a replay ends in. Feed it bytes in any pieces, then finish once.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void update(std::string_view bytes);
  Digest finish();

 private:
  void block(const std::uint8_t* data);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

// The digest as 64 lower-case hexadecimal digits.
std::string hexDigest(const Sha256::Digest& digest);

// The SHA-256 of the bytes, in hexadecimal.
std::string sha256Hex(std::string_view bytes);

}  // namespace quib
