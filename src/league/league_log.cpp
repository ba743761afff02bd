#include "league/league_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "league/json.h"

namespace quib::league {

namespace {

std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03lldZ", text, static_cast<long long>(ms));
  return out;
}

std::string milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

}  // namespace

LeagueLog::~LeagueLog() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string LeagueLog::open(const std::filesystem::path& file) {
  std::FILE* opened = std::fopen(file.c_str(), "a");
  if (opened == nullptr) return "cannot open the log " + file.string() + ": " + std::strerror(errno);
  const std::lock_guard lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = opened;
  return "";
}

void LeagueLog::request(std::string_view method, std::string_view path, int status, double ms,
                        std::string_view addressHash) {
  write("\"event\":\"request\",\"method\":" + jsonString(method) + ",\"path\":" + jsonString(path) + ",\"status\":" +
        std::to_string(status) + ",\"ms\":" + milliseconds(ms) + ",\"address\":" + jsonString(addressHash));
}

void LeagueLog::verdict(std::int64_t runId, std::string_view kind, std::string_view reason, double ms) {
  write("\"event\":\"verdict\",\"run\":" + std::to_string(runId) + ",\"verdict\":" + jsonString(kind) +
        ",\"reason\":" + jsonString(reason) + ",\"ms\":" + milliseconds(ms));
}

void LeagueLog::write(const std::string& fields) {
  const std::string line = "{\"time\":\"" + utcNow() + "\"," + fields + "}\n";
  const std::lock_guard lock(mutex_);
  std::FILE* out = file_ != nullptr ? file_ : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace quib::league
