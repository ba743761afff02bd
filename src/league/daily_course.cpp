/*
 * Works out the daily course from a date and a secret: utcDay and dayStartMs convert between
 * moments and dates, and dailyClockHundredths draws the day's clock from an HMAC of the date. The
 * clock is computed anew at each call, so changing the stored secret or the message text would
 * change the clocks of past days too. dailyTicket and dailyRunRefused apply different time limits,
 * one for starting a run and one for sending it.
 */
#include "league/daily_course.h"

#include <chrono>
#include <cstdio>

#include "app/sha256.h"

namespace quib::league {

std::string utcDay(std::int64_t ms) {
  // Floor, not truncation, so that a moment before 1970 falls in the day it belongs to: -1 ms is
  // 1969-12-31.
  const std::chrono::sys_days days = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms)));
  const std::chrono::year_month_day date(days);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::optional<std::int64_t> dayStartMs(const std::string& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The %c catches leftovers: "2027-1-002" has ten characters but converts a fourth item, so it is
  // refused.
  if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  // The pattern alone would let 2027-02-30 through; ok() checks it against the calendar.
  if (!date.ok() || y < 1970) return std::nullopt;
  const auto start = std::chrono::sys_days(date);
  return std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count();
}

std::string hmacSha256Hex(const std::string& key, const std::string& message) {
  constexpr std::size_t kBlock = 64;
  std::string block = key;
  if (block.size() > kBlock) {
    const Sha256::Digest digest = [&] {
      Sha256 hash;
      hash.update(key);
      return hash.finish();
    }();
    block.assign(digest.begin(), digest.end());
  }
  block.resize(kBlock, '\0');
  std::string inner = block, outer = block;
  for (std::size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(inner[i] ^ 0x36);
    outer[i] = static_cast<char>(outer[i] ^ 0x5c);
  }
  Sha256 first;
  first.update(inner);
  first.update(message);
  const Sha256::Digest innerDigest = first.finish();
  Sha256 second;
  second.update(outer);
  // The outer hash takes the raw digest bytes, not their hexadecimal form.
  second.update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
  return hexDigest(second.finish());
}

std::int64_t dailyClockHundredths(const std::string& secret, const std::string& day) {
  const std::string mac = hmacSha256Hex(secret, "quibroll daily course " + day);
  // 64 bits of the digest leave the remainder all but even over the day.
  const std::uint64_t drawn = std::stoull(mac.substr(0, 16), nullptr, 16);
  // There are 360000 hundredths in an hour, so the result runs from 0 to 8,639,999; 4,500,000 is
  // 12:30:00.00.
  return static_cast<std::int64_t>(drawn % (24ULL * 360000));
}

std::string dailySecret(Database& db) {
  const auto rows = db.run("SELECT value FROM league_state WHERE name = 'daily-secret'");
  if (rows.empty() || !rows[0][0] || rows[0][0]->empty()) throw DatabaseError("the daily course's secret is missing");
  return *rows[0][0];
}

DailyTicket dailyTicket(Database& db, const std::string& day, std::int64_t nowMs) {
  const auto start = dayStartMs(day);
  if (!start) return DailyTicket{0, "daily is a date, such as " + utcDay(nowMs)};
  const std::string today = utcDay(nowMs);
  if (day > today) return DailyTicket{0, "the daily course of " + day + " has not begun; today is " + today + " (UTC)"};
  // Tickets stop at midnight, although dailyRunRefused still accepts runs for three hours more.
  if (day < today) return DailyTicket{0, "the daily course of " + day + " is over; today is " + today + " (UTC)"};
  return DailyTicket{dailyClockHundredths(dailySecret(db), day), {}};
}

std::string dailyRunRefused(const std::string& day, std::int64_t nowMs) {
  const auto start = dayStartMs(day);
  // Text that is not a date has no start and is refused with the same words as a day long past.
  if (start && nowMs <= *start + kDayMs + kDailyGraceMs) return "";
  return "the daily course of " + day + " is over";
}

}  // namespace quib::league
