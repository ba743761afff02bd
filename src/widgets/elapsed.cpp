// The time that passed between two clock readings, as hh:mm:ss.
#include "widgets/time_strings.h"

namespace quib {

namespace {

constexpr std::size_t kTimeLength = 8;

// Two characters read as a number, each counted from "0"; nothing checks
// that they are digits.
std::int16_t field(std::string_view time, std::size_t at) {
  const auto digit = [&](std::size_t i) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(time[i]) - '0');
  };
  return static_cast<std::int16_t>(10 * digit(at) + digit(at + 1));
}

void putField(std::string& result, std::size_t at, std::int16_t value) {
  result[at] = static_cast<char>('0' + value / 10);
  result[at + 1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void ELAPSED(const std::string& earlier, const std::string& later, std::string& result) {
  result.assign(kTimeLength, ' ');
  TIMEDIFF(earlier, later, result);
}

void TIMEDIFF(std::string_view earlier, std::string_view later, std::string& result) {
  if (result.size() < kTimeLength || earlier.size() < kTimeLength || later.size() < kTimeLength) {
    if (result.size() >= 5) result.replace(0, 5, "ERROR");
    return;
  }
  auto s = static_cast<std::int16_t>(field(later, 6) - field(earlier, 6));
  auto m = static_cast<std::int16_t>(field(later, 3) - field(earlier, 3));
  auto h = static_cast<std::int16_t>(field(later, 0) - field(earlier, 0));
  // Each borrow is tested after the one below it has been taken, so the
  // result is the difference modulo 24 hours.
  if (s < 0) {
    s = static_cast<std::int16_t>(s + 60);
    --m;
  }
  if (m < 0) {
    m = static_cast<std::int16_t>(m + 60);
    --h;
  }
  if (h < 0) h = static_cast<std::int16_t>(h + 24);
  putField(result, 0, h);
  result[2] = ':';
  putField(result, 3, m);
  result[5] = ':';
  putField(result, 6, s);
}

}  // namespace quib
