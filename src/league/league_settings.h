#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "league/verifier_process.h"

namespace quib::league {

// What quibroll-league is told on its command line and in its configuration file.
struct LeagueSettings {
  std::string database;                 // an SQLite file or postgresql://...
  std::filesystem::path dataDirectory;  // --data DIR: the SQLite file and the scratch folders
  std::filesystem::path webDirectory;   // --web DIR: the browser build, served under /play/
  bool serveWeb = true;                 // false with --no-web
  std::string listen = "127.0.0.1";
  int port = 8017;
  bool serve = true;  // false with --work: a worker process and nothing else
  int workers = 2;
  std::vector<std::filesystem::path> verifierPrograms;  // one per build accepted
  bool sandbox = true;                                  // bubblewrap when it works here
  std::filesystem::path referenceDirectory;             // --reference DIR: the recordings every build must replay
  std::filesystem::path winePrefix;  // --wine-prefix DIR: Wine's prefix for wine:PROGRAM builds (default DATA/wine)
  VerifierLimits limits;
  std::int64_t leaseMs = 60'000;
  int maxAttempts = 3;
  std::int64_t largestQueue = 10'000;
  double ratePerSecond = 2;
  double burst = 30;
  int proofBits = 18;
  std::chrono::milliseconds idlePoll{200};
  std::filesystem::path logFile;  // --log FILE: the JSON lines, else on stderr
  int connections = 4096;         // open at once
  int connectionsPerAddress = 64;
  int requestSeconds = 20;            // for a request's headers and body
  int idleSeconds = 10;               // a connection silent this long is closed
  std::filesystem::path configFile;   // --config FILE: settings read before the command line's
  std::filesystem::path backupTo;     // --backup FILE: a copy of the SQLite database made, and nothing else
  std::filesystem::path restoreFrom;  // --restore FILE: a backup put in place of the database
};

struct ParsedLeagueSettings {
  std::optional<LeagueSettings> settings;
  std::string error;
  bool help = false;
};

ParsedLeagueSettings parseLeagueSettings(std::span<const std::string_view> arguments);
std::string leagueUsage();

}  // namespace quib::league
