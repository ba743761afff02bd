/*
 * Builds one log event as JSON text, piece by piece. The constructor opens the object with the
 * time and the event, and each adder appends a comma, the quoted name and its value, then returns
 * the same object so that calls can be chained. The closing brace is added only to the copy that
 * line() returns, so members may still be added afterwards.
 */
#include "league/log_line.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "league/json.h"

namespace quib::league {

namespace {

std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // The remainder is what the whole seconds above left out: 1234 ms is second 1 and ".234",
  // zero-padded to three digits.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return text;
}

}  // namespace

LogLine::LogLine(std::string_view event) : text_("{\"time\":\"" + utcNow() + "\"") { text("event", event); }

void LogLine::name(std::string_view name) {
  text_ += ',';
  text_ += jsonString(name);
  text_ += ':';
}

LogLine& LogLine::text(std::string_view name, std::string_view value) {
  this->name(name);
  text_ += jsonString(value);
  return *this;
}

LogLine& LogLine::number(std::string_view name, std::int64_t value) {
  this->name(name);
  text_ += std::to_string(value);
  return *this;
}

LogLine& LogLine::flag(std::string_view name, bool value) {
  this->name(name);
  text_ += value ? "true" : "false";
  return *this;
}

LogLine& LogLine::decimal(std::string_view name, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  this->name(name);
  text_ += text;
  return *this;
}

}  // namespace quib::league
