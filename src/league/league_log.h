#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "league/log_line.h"

namespace quib::league {

// One JSON line for each request and each verdict, on standard output (a
// journal's, under systemd; the league's errors stay on standard error) or
// appended to a file (--log FILE). The address is only ever the salted hash
// of its range, and a path is written without its query (which holds
// tickets). Lines written by several threads at once never interleave.
class LeagueLog {
 public:
  LeagueLog() = default;
  ~LeagueLog();
  LeagueLog(const LeagueLog&) = delete;
  LeagueLog& operator=(const LeagueLog&) = delete;

  // "" or why the file cannot be opened.
  std::string open(const std::filesystem::path& file);

  void request(std::string_view method, std::string_view path, int status, double milliseconds,
               std::string_view addressHash);
  void write(const LogLine& line);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;  // standard output when none
};

}  // namespace quib::league
