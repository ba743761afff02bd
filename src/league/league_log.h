#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace quib::league {

// One JSON line for each request and each verdict, on stderr or appended
// to a file (--log FILE). The address is only ever the salted hash of its
// range, and a path is written without its query (which holds tickets).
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
  void verdict(std::int64_t runId, std::string_view kind, std::string_view reason, double milliseconds);

 private:
  void write(const std::string& fields);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;  // stderr when none
};

}  // namespace quib::league
