#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "league/database.h"

namespace quib::league {

// The daily course: one start clock a day, the same for every player, drawn
// from the UTC date and a secret the league keeps in its database, so that
// nobody can work out a day's clock before the day begins. Days change at
// midnight UTC.

// "2027-01-02": the UTC date at a moment, in milliseconds since the epoch.
std::string utcDay(std::int64_t ms);
// The moment a day begins, or none for text that is not a date.
std::optional<std::int64_t> dayStartMs(const std::string& day);

// How long after its day ends a daily run may still be sent: a course begun
// just before midnight is finished and sent after it. A day's board is final,
// and its winner known, once this has passed.
constexpr std::int64_t kDailyGraceMs = 3LL * 3600 * 1000;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// HMAC-SHA256 (RFC 2104), in hexadecimal.
std::string hmacSha256Hex(const std::string& key, const std::string& message);

// The day's start clock, in hundredths of a second since midnight.
std::int64_t dailyClockHundredths(const std::string& secret, const std::string& day);

// The secret kept in the league's database (drawn when its tables were made).
std::string dailySecret(Database& db);

// A ticket for the daily course of `day`, asked for at nowMs: the day's clock,
// or why there is none ("the daily course of ... has not begun").
struct DailyTicket {
  std::int64_t clockHundredths = 0;
  std::string problem;
};
DailyTicket dailyTicket(Database& db, const std::string& day, std::int64_t nowMs);

// Why a run on a ticket of the daily course of `day` is refused at nowMs, or "".
std::string dailyRunRefused(const std::string& day, std::int64_t nowMs);

}  // namespace quib::league
