/*
 * Writes log lines to standard output until open() succeeds, then to that file. request() only
 * builds a LogLine; write() puts it out with its line break in one call under the mutex, and
 * flushes it.
 */
#include "league/league_log.h"

#include <cerrno>
#include <cstring>

namespace quib::league {

LeagueLog::~LeagueLog() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string LeagueLog::open(const std::filesystem::path& file) {
  std::FILE* opened = std::fopen(file.c_str(), "a");
  // A failed open returns before the lock, so lines go on to wherever they went before.
  if (opened == nullptr) return "cannot open the log " + file.string() + ": " + std::strerror(errno);
  const std::lock_guard lock(mutex_);
  // Under the lock no write() can be using the old file as it closes.
  if (file_ != nullptr) std::fclose(file_);
  file_ = opened;
  return "";
}

void LeagueLog::request(std::string_view method, std::string_view path, int status, double ms,
                        std::string_view addressHash) {
  write(LogLine("request")
            .text("method", method)
            .text("path", path)
            .number("status", status)
            .decimal("ms", ms)
            .text("address", addressHash));
}

void LeagueLog::write(const LogLine& line) {
  const std::string whole = line.line() + "\n";
  const std::lock_guard lock(mutex_);
  std::FILE* out = file_ != nullptr ? file_ : stdout;
  std::fwrite(whole.data(), 1, whole.size(), out);
  std::fflush(out);
}

}  // namespace quib::league
