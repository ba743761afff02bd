#pragma once

#include <ctime>

namespace quib::testing {

// A moment of the local calendar, as the files named for the local time see
// it (month 1 to 12; a second past 59 runs on into the next minute).
inline std::tm localCalendar(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return local;
}

inline std::time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm local = localCalendar(year, month, day, hour, minute, second);
  return std::mktime(&local);
}

}  // namespace quib::testing
