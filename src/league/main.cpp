// quibroll-league: the score server. It serves the API and the tables page
// and verifies runs with worker threads; with --work it only verifies, so
// that more machines can share one database.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "league/admission.h"
#include "league/league_api.h"
#include "league/league_recording.h"
#include "league/reverify_command.h"
#include "league/scratch_sweep.h"
#include "league/sqlite_backup.h"
#include "league/storage.h"
#include "league/wine_prefix.h"

namespace {

// Set by the signal handler, or by main when the server cannot start. The workers are handed it
// and the main loop polls it, so one flag ends the whole process.
std::atomic<bool> stopping{false};

// The program beside this one: a league built with the game verifies with
// that same build unless told otherwise.
std::filesystem::path besideThisProgram(const char* name) {
  // The link names the running program itself, so the result depends neither on the current folder
  // nor on how the program was called. If it cannot be read, the bare name is returned, which is
  // then looked up from the current folder.
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(name) : self.parent_path() / name;
}

// --backup FILE and --restore FILE: an SQLite league's copy made or put
// back; a PostgreSQL league has pg_dump and pg_restore for that.
int backUpOrRestore(const quib::league::LeagueSettings& settings) {
  using namespace quib::league;
  // With both paths set, the backup is made and the restore is not looked at.
  const bool backingUp = !settings.backupTo.empty();
  if (isPostgresAddress(settings.database)) {
    std::cerr << "quibroll-league: a league on PostgreSQL is "
              << (backingUp ? "backed up with pg_dump" : "restored with pg_restore") << " (docs/league.md)\n";
    // Exit status 2 means that the request itself cannot be served, as for a bad command line in
    // main; 1 means that it was tried and failed.
    return 2;
  }
  if (backingUp) {
    if (const std::string problem = backUpSqlite(settings.database, settings.backupTo); !problem.empty()) {
      std::cerr << "quibroll-league: no backup: " << problem << "\n";
      return 1;
    }
    std::cout << "quibroll-league: " << settings.database << " backed up to " << settings.backupTo.string()
              << std::endl;
    return 0;
  }
  if (const std::string problem = restoreSqlite(settings.restoreFrom, settings.database); !problem.empty()) {
    std::cerr << "quibroll-league: not restored: " << problem << "\n";
    return 1;
  }
  std::cout << "quibroll-league: " << settings.database << " restored from " << settings.restoreFrom.string()
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quib::league;
  // The views point into argv, which lives as long as the process. The reverify flags are taken
  // from this list before the general parser is given it.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ReverifyFlags reverifying = takeReverifyFlags(arguments);
  const ParsedLeagueSettings parsed = parseLeagueSettings(arguments);
  if (parsed.help) {
    std::cout << leagueUsage() << reverifyUsage();
    return 0;
  }
  if (!parsed.settings || !reverifying.error.empty()) {
    // When both parsers found a mistake, only the general one's is printed.
    std::cerr << "quibroll-league: " << (parsed.settings ? reverifying.error : parsed.error)
              << "\nTry 'quibroll-league --help' for more information.\n";
    return 2;
  }
  LeagueSettings settings = *parsed.settings;
  // Done before builds, recordings or folders are looked at, so a copy can be made or put back on
  // a machine that has none of them.
  if (!settings.backupTo.empty() || !settings.restoreFrom.empty()) return backUpOrRestore(settings);
  if (settings.verifierPrograms.empty()) {
    // The build beside this program, without its window where there is one
    // (the same game, started in a fraction of the time).
    const auto headless = besideThisProgram("quibroll-headless");
    settings.verifierPrograms.push_back(std::filesystem::exists(headless) ? headless : besideThisProgram("quibroll"));
  }
  if (settings.referenceDirectory.empty()) {
    // Installed beside the league, or else those of the source it was built from.
    settings.referenceDirectory = besideThisProgram(QUIBROLL_INSTALLED_REFERENCE).lexically_normal();
    if (!std::filesystem::is_directory(settings.referenceDirectory))
      settings.referenceDirectory = QUIBROLL_SOURCE_REFERENCE;
  }
  // Needed both by the reverify command and by the admission of builds below, so an unreadable
  // archive ends either one here.
  const ReferenceArchive archive = readReferenceArchive(settings.referenceDirectory);
  if (!archive.problem.empty()) {
    std::cerr << "quibroll-league: " << archive.problem << "\nThe league does not start: no build is admitted "
              << "before it replays the reference recordings (--reference DIR).\n";
    return 1;
  }

  // An empty webDirectory means that no browser build is served, so --no-web overrides a --web
  // given with it. A folder that was named must hold the page or the start fails; the guessed ones
  // below are passed over quietly.
  if (!settings.serveWeb) {
    settings.webDirectory.clear();
  } else if (!settings.webDirectory.empty()) {
    if (!std::filesystem::exists(settings.webDirectory / "index.html")) {
      std::cerr << "quibroll-league: " << settings.webDirectory << " holds no browser build (no index.html)\n";
      return 1;
    }
  } else {
    // A league built beside the page (build/default and build/web), or
    // started in a source folder with the page built, serves it.
    for (const auto& folder : {besideThisProgram("..") / "web", std::filesystem::path("build/web")}) {
      if (std::filesystem::exists(folder / "index.html")) {
        settings.webDirectory = folder.lexically_normal();
        break;
      }
    }
  }

  // Without a data folder, verifications use the system's temporary one.
  std::filesystem::path scratch = std::filesystem::temp_directory_path();
  try {
    if (!settings.dataDirectory.empty()) {
      std::filesystem::create_directories(settings.dataDirectory / "scratch");
      scratch = settings.dataDirectory / "scratch";
    }
  } catch (const std::exception& e) {
    std::cerr << "quibroll-league: cannot make the data folder: " << e.what() << "\n";
    return 1;
  }
  // What verifications cut short by a kill left behind, at start and then
  // every minute: a folder older than any verification can be is no live one's.
  const auto scratchAge =
      std::chrono::duration_cast<std::chrono::seconds>(settings.limits.wallTime) + std::chrono::seconds(60);
  // A wall time limit of 120 s, for example, gives an age of 180 s: the extra minute is margin for
  // a verification that ends right at its limit.
  sweepScratch(scratch, scratchAge);

  LeagueLog log;
  if (!settings.logFile.empty()) {
    if (const std::string problem = log.open(settings.logFile); !problem.empty()) {
      std::cerr << "quibroll-league: " << problem << "\n";
      return 1;
    }
  }
  LeagueMetrics metrics;

  // The answer is stored in the settings, so that the reverify command, the search for verifiers
  // and the workers all go by the same decision.
  if (settings.sandbox && !sandboxWorks()) {
    std::cerr << "quibroll-league: bubblewrap is missing or does not work here; verifiers run with their limits only\n";
    settings.sandbox = false;
  }
  // Comes after the sandbox decision, whose result it uses, but before the Wine prefix, the
  // admission of builds and the database set up below, none of which main has done for it at this
  // point.
  if (reverifying.wanted()) return reverifyCommand(reverifying, settings, archive, scratch);
  const bool windowsBuilds = std::ranges::any_of(
      settings.verifierPrograms, [](const std::filesystem::path& p) { return p.native().starts_with(kWineBuild); });
  if (windowsBuilds) {
    // A prefix given by option wins, then the data folder's "wine". With neither there is nowhere
    // to put one, and the start fails.
    if (settings.winePrefix.empty() && !settings.dataDirectory.empty())
      settings.winePrefix = settings.dataDirectory / "wine";
    if (settings.winePrefix.empty()) {
      std::cerr << "quibroll-league: the Windows builds need a Wine prefix: --wine-prefix DIR\n";
      return 1;
    }
    if (const std::string problem = prepareWinePrefix(settings.winePrefix); !problem.empty()) {
      std::cerr << "quibroll-league: " << problem << "\n";
      return 1;
    }
  }
  const FoundVerifiers found =
      findVerifiers(settings.verifierPrograms, settings.sandbox, settings.limits, settings.winePrefix);
  if (!found.error.empty()) {
    std::cerr << "quibroll-league: " << found.error << "\n";
    return 1;
  }
  // One refused build is enough to stop the start; it is not merely left out. Each reason is
  // printed first, so that several bad builds show up in one attempt.
  const std::vector<std::string> refused = refusedBuilds(found.verifiers, archive, settings.limits, scratch);
  if (!refused.empty()) {
    for (const std::string& why : refused) std::cerr << "quibroll-league: " << why << "\n";
    std::cerr << "The league does not start: every build must replay the reference recordings in "
              << archive.folder.string() << " to their final states.\n";
    return 1;
  }

  Connections connections(settings.database);
  try {
    // The borrowed connection lives only within this block, so main holds none while the workers
    // run. The schema comes first because a new database has no tables to forget anything from. A
    // failure here is fatal, unlike in the hourly pass below.
    auto db = connections.borrow();
    Storage(*db).createSchema();
    Storage(*db).forgetBefore(nowMs() - kTicketLifeMs, nowMs() - kTicketLifeMs);
  } catch (const std::exception& e) {
    std::cerr << "quibroll-league: " << e.what() << "\n";
    return 1;
  }

  // By default, writing to a socket or pipe whose other end has closed kills the process. Ignored,
  // the signal leaves the write to fail with EPIPE, which is an ordinary error.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = [](int) {
    stopping = true;
    // Only the flag is set here; the main thread's wait below sees it.
  };
  // Installed before the first worker starts, so that from then on a stop request leads to the
  // joins at the end. Earlier, during the checks above, the default action simply ends the
  // process.
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  Doorbell doorbell;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(settings.workers));
  for (int i = 0; i < settings.workers; ++i) {
    workers.emplace_back(workUntilStopped, WorkerContext{connections, settings, found.verifiers, scratch, doorbell,
                                                         stopping, &metrics, &log});
  }

  // The server is built in both modes but started only when serving. Its handlers hold references
  // to routes, api and metrics, so these are declared before it and outlive it; routes added later
  // are seen because the lambda looks at the object, not a copy.
  LeagueApi api(settings, connections, found.verifiers, doorbell, metrics, log);
  HttpRoutes routes;
  HttpServerSettings http;
  http.listen = settings.listen;
  http.port = settings.port;
  http.connections = settings.connections;
  http.connectionsPerAddress = settings.connectionsPerAddress;
  http.requestDeadline = std::chrono::seconds(settings.requestSeconds);
  http.idle = std::chrono::seconds(settings.idleSeconds);
  // A recording of the largest size still fits, with 4096 bytes left for whatever else the body
  // carries.
  http.largestBody = kLargestRecording + 4096;
  HttpServer server(
      http, {[&routes](HttpRequest& request) { return routes.answer(request); },
             [&api](HttpRefusal why) { return api.refusal(why); },
             [&api](const HttpAnswered& answered) { api.answered(answered); }, [&metrics] { metrics.dropped(); }});
  if (settings.serve) {
    // The routes must be in place before start(), since requests can arrive as soon as it
    // succeeds.
    api.addRoutes(routes, [&server] { return server.openConnections(); });
    if (const std::string problem = server.start(); !problem.empty()) {
      std::cerr << "quibroll-league: " << problem << "\n";
      // The workers are already running, and destroying a std::thread that has not been joined
      // terminates the program. The flag is set before the bell rings, so that a worker woken by
      // it finds the flag already true.
      stopping = true;
      doorbell.ring();
      for (auto& w : workers) w.join();
      return 1;
    }
    const int port = server.port();
    std::cout << "quibroll-league: serving http://" << settings.listen << ":" << port << "/ with " << settings.workers
              << " workers, " << found.verifiers.size() << " build(s), on "
              << (isPostgresAddress(settings.database) ? "PostgreSQL" : settings.database) << std::endl;
    if (!settings.webDirectory.empty()) {
      std::cout << "quibroll-league: the browser build from " << settings.webDirectory.string() << " at http://"
                << settings.listen << ":" << port << "/play/" << std::endl;
    }
  } else {
    std::cout << "quibroll-league: verifying with " << settings.workers << " workers" << std::endl;
  }

  // Old addresses and tickets are forgotten every hour.
  std::int64_t lastForgetting = nowMs();
  std::int64_t lastSweep = nowMs();
  while (!stopping) {
    // The loop notices a stop within about 200 ms, plus whatever a sweep or database pass under
    // way still takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (nowMs() - lastSweep > 60 * 1000) {
      lastSweep = nowMs();
      sweepScratch(scratch, scratchAge);
    }
    if (nowMs() - lastForgetting > 3600 * 1000) {
      // The time is moved on before the attempt, so a database that is down is tried again in an
      // hour, not at each turn of the loop. The error is only printed: a missed pass is made up by
      // the next one, and serving goes on.
      lastForgetting = nowMs();
      try {
        auto db = connections.borrow();
        Storage(*db).forgetBefore(nowMs() - kTicketLifeMs, nowMs() - kTicketLifeMs);
      } catch (const std::exception& e) {
        std::cerr << "quibroll-league: " << e.what() << "\n";
      }
    }
  }
  // The server stops first, so that no new requests come in while the workers finish. The flag is
  // already set here; the bell wakes workers that are waiting, and the joins must end before the
  // objects they use are destroyed.
  server.stop();
  doorbell.ring();
  for (auto& w : workers) w.join();
  return 0;
}
