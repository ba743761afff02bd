/*
 * Turns the command line, and a configuration file it may name, into LeagueSettings.
 * parseLeagueSettings() goes through the arguments twice: first for help and the file, then for
 * the options themselves, so that those override the file. Both sources set values through
 * applyOption() and so share its names, limits and reasons. The first problem ends the work with
 * its text in `error`; rules that join several settings are checked last, once both sources have
 * been read.
 */
#include "league/league_settings.h"

#include <charconv>
#include <fstream>

#include "league/usable_cores.h"

namespace quib::league {

namespace {

// The whole text has to be the number: "20s", " 20", "+20" and an empty text are refused, as is a
// number too large for its type. Both limits are allowed values. `into` is written only on
// success, so a refused value leaves the setting as it was.
template <typename Number>
bool readNumber(std::string_view text, Number low, Number high, Number& into) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  into = value;
  return true;
}

}  // namespace

// The defaults here are plain text, apart from the values the settings really start with, so a
// changed default or a new option has to be written here as well.
std::string leagueUsage() {
  return "Usage: quibroll-league --data DIR [options]\n"
         "       quibroll-league --database postgresql://... [options]\n"
         "A score server that verifies every submitted course with the game's own core.\n"
         "  --data DIR              keep the league in DIR (league.sqlite, scratch folders)\n"
         "  --database WHERE        an SQLite file, or postgresql://user@host:port/name\n"
         "  --listen ADDRESS        the address to serve on (default 127.0.0.1)\n"
         "  --port N                the port to serve on (default 8017)\n"
         "  --web DIR               serve the browser build in DIR under /play/ (default: build/web\n"
         "                          beside this program or in the current folder, when there)\n"
         "  --no-web                serve no browser build\n"
         "  --workers N             verifications at once (default: the CPUs it may use)\n"
         "  --work                  verify only, serving nothing (more workers on one database)\n"
         "  --verifier PROGRAM      a quibroll build to verify with, one per accepted build\n"
         "                          (default: the quibroll-headless, else the quibroll, beside\n"
         "                          this program); wine:PROGRAM is a Windows build, run under Wine\n"
         "  --wine-prefix DIR       the Wine prefix of the Windows builds, made at start when absent\n"
         "                          and only read by their verifications (default: DIR/wine of --data)\n"
         "  --reference DIR         the reference recordings each build must replay to their final\n"
         "                          states before it is admitted (default: those installed with the league)\n"
         "  --no-sandbox            run verifiers without bubblewrap\n"
         "  --verify-seconds N      the wall time of one verification (default 20)\n"
         "  --lease-seconds N       how long the job of a worker that stopped waits before it goes\n"
         "                          back to the queue (default 60); a worker renews its lease while\n"
         "                          it verifies\n"
         "  --attempts N            verifications a run may be cut short before it ends as an error (default 3)\n"
         "  --queue N               the most runs waiting at once (default 10000)\n"
         "  --rate N --burst N      requests a second, and at once, per address range (default 2, 30)\n"
         "  --proof-bits N          the proof of work asked without a claim key (default 18)\n"
         "  --connections N         connections open at once (default 4096)\n"
         "  --per-address N         connections open at once from one address (default 64)\n"
         "  --request-seconds N     the time a request's headers and body may take to come in;\n"
         "                          a slower client is dropped (default 20)\n"
         "  --idle-seconds N        a connection that sends or reads nothing this long is closed (default 10)\n"
         "  --log FILE              append a JSON line for each request and verdict to FILE (default:\n"
         "                          standard output)\n"
         "  --config FILE           read settings from FILE, `key = value` lines with a key for each\n"
         "                          option above (workers = 4, no-sandbox = yes); options given on the\n"
         "                          command line override it\n"
         "  --backup FILE           copy the SQLite database to FILE while the league runs, and stop\n"
         "  --restore FILE          put a backup in place of the SQLite database, the league stopped\n";
}

namespace {

// The options that take no value; in a configuration file their keys take
// yes or no (true or false).
bool isSwitch(std::string_view name) { return name == "no-web" || name == "work" || name == "no-sandbox"; }

// What one option (its name without the dashes) sets. `shown` is how the
// reason names it: "--port" on the command line, "port" in a file. Returns
// the reason the value will not do, "" when it does, and "unknown" for a
// name that is no option.
std::string applyOption(LeagueSettings& s, std::string_view name, std::string_view v, const std::string& shown) {
  // The limits and the target must be of one type for readNumber() to be chosen, which is why some
  // calls below write 1.0 or std::int64_t{1} instead of 1.
  const auto number = [&](auto low, auto high, auto& into) { return readNumber(v, low, high, into); };
  if (name == "data") {
    if (v.empty()) return shown + " needs a folder";
    s.dataDirectory = std::string(v);
  } else if (name == "database") {
    if (v.empty()) return shown + " needs an SQLite file or a postgresql:// address";
    s.database = std::string(v);
  } else if (name == "web") {
    if (v.empty()) return shown + " needs a folder";
    s.webDirectory = std::string(v);
  } else if (name == "no-web") {
    // A switch does not look at its value; the caller has already decided that it is on.
    s.serveWeb = false;
  } else if (name == "listen") {
    if (v.empty()) return shown + " needs an address";
    s.listen = std::string(v);
  } else if (name == "port") {
    if (!number(0, 65535, s.port)) return shown + " needs a number from 0 to 65535";
  } else if (name == "workers") {
    // 0 is let through here, for a process that serves and leaves verifying to others;
    // parseLeagueSettings() refuses it together with --work.
    if (!number(0, 256, s.workers)) return shown + " needs a number from 0 to 256";
  } else if (name == "work") {
    s.serve = false;
  } else if (name == "verifier") {
    if (v.empty()) return shown + " needs a program";
    // The programs add up, one for each time the option is given, while a repeated option of
    // another kind replaces its earlier value.
    s.verifierPrograms.emplace_back(std::string(v));
  } else if (name == "wine-prefix") {
    if (v.empty()) return shown + " needs a folder";
    s.winePrefix = std::string(v);
  } else if (name == "reference") {
    if (v.empty()) return shown + " needs a folder";
    s.referenceDirectory = std::string(v);
  } else if (name == "no-sandbox") {
    s.sandbox = false;
  } else if (name == "verify-seconds") {
    // Read into a local first, because one number sets two limits: 30 gives 30 seconds of wall
    // time and 30 of processor time.
    int seconds = 0;
    if (!number(1, 3600, seconds)) return shown + " needs a number from 1 to 3600";
    s.limits.wallTime = std::chrono::seconds(seconds);
    s.limits.cpuSeconds = seconds;
  } else if (name == "lease-seconds") {
    int seconds = 0;
    if (!number(1, 86400, seconds)) return shown + " needs a number from 1 to 86400";
    // The setting is in milliseconds, so 60 becomes 60000.
    s.leaseMs = seconds * 1000LL;
  } else if (name == "attempts") {
    if (!number(1, 1000, s.maxAttempts)) return shown + " needs a number from 1 to 1000";
  } else if (name == "queue") {
    // The reason names only the lower limit, but a number above 100,000,000 is refused too.
    if (!number(std::int64_t{1}, std::int64_t{100'000'000}, s.largestQueue)) return shown + " needs a number from 1";
  } else if (name == "rate") {
    if (!number(0.001, 1e6, s.ratePerSecond)) return shown + " needs a number of requests a second";
  } else if (name == "burst") {
    // The limits are floating-point, so a burst of 2.5 is taken.
    if (!number(1.0, 1e7, s.burst)) return shown + " needs a number of requests";
  } else if (name == "proof-bits") {
    if (!number(0, 28, s.proofBits)) return shown + " needs a number from 0 to 28";
  } else if (name == "connections") {
    if (!number(1, 1'000'000, s.connections)) return shown + " needs a number from 1 to 1000000";
  } else if (name == "per-address") {
    if (!number(1, 1'000'000, s.connectionsPerAddress)) return shown + " needs a number from 1 to 1000000";
  } else if (name == "request-seconds") {
    if (!number(1, 3600, s.requestSeconds)) return shown + " needs a number from 1 to 3600";
  } else if (name == "idle-seconds") {
    if (!number(1, 3600, s.idleSeconds)) return shown + " needs a number from 1 to 3600";
  } else if (name == "log") {
    if (v.empty()) return shown + " needs a file";
    s.logFile = std::string(v);
  } else {
    // Both callers compare with this exact word to write their own message, so no other reason may
    // be just "unknown".
    return "unknown";
  }
  return "";
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  // Past this test there is a character to keep, so the search from the end below finds one too.
  // Inner blanks stay: "  a b \r" gives "a b".
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A configuration file: `key = value` lines, a key for each option (its
// name without the dashes), `#` beginning a comment line. A reason naming
// the file and the line, or "".
std::string applyConfiguration(LeagueSettings& s, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return "cannot read the configuration file " + file.string();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so that the reason names the line an
    // editor shows.
    ++number;
    const std::string at = file.string() + ":" + std::to_string(number) + ": ";
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    // Only the first equals sign splits the line, so a value may hold more of them, as a database
    // address with parameters does.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return at + "a line is `key = value`, or a comment after #";
    const std::string key(trimmed(text.substr(0, equals)));
    const std::string_view value = trimmed(text.substr(equals + 1));
    // "no" is accepted but sets nothing: it leaves the default, and does not take back a "yes"
    // from an earlier line.
    if (isSwitch(key)) {
      if (value == "yes" || value == "true") {
        applyOption(s, key, value, key);
      } else if (value != "no" && value != "false") {
        return at + key + " is yes or no";
      }
      continue;
    }
    const std::string problem = applyOption(s, key, value, key);
    // applyOption() does not know config, backup and restore, so a file that holds one of them is
    // refused here, and a file cannot name another file. A line such as "= 5" has an empty key,
    // shown as ''.
    if (problem == "unknown") return at + "no setting is called " + (key.empty() ? "''" : key);
    if (!problem.empty()) return at + problem;
  }
  // getline() stops alike at the end of the file and at a read error; without this test a file
  // read halfway would pass as complete.
  if (in.bad()) return "cannot read the configuration file " + file.string();
  return "";
}

}  // namespace

ParsedLeagueSettings parseLeagueSettings(std::span<const std::string_view> arguments) {
  LeagueSettings s;
  // Set before either source is read, so a number given there replaces it, 0 included.
  s.workers = usableCores();
  ParsedLeagueSettings out;
  // Returns `out` with only the error set; the settings read so far stay behind in `s`.
  const auto bad = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  // The file first, so that the command line overrides it.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Help wins over problems in the other options, which are not read until the second pass. Only
    // a --config that fails earlier on the line comes before it.
    if (arguments[i] == "--help" || arguments[i] == "-h") {
      out.help = true;
      return out;
    }
    if (arguments[i] != "--config") continue;
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return bad("--config needs a file");
    // The file's name doubles as the sign that one was given. A second file is refused, so there
    // is no question of which one overrides the other.
    if (!s.configFile.empty()) return bad("--config is given once");
    s.configFile = std::string(arguments[i + 1]);
    if (std::string problem = applyConfiguration(s, s.configFile); !problem.empty()) return bad(std::move(problem));
  }
  // Builds named on the command line replace those of the file.
  bool verifiersGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    if (!a.starts_with("--")) return bad("unknown option " + std::string(a));
    const std::string_view name = a.substr(2);
    // The file of --config was applied in the first pass, so here its name is only stepped over.
    // Backup and restore are handled here and not in applyOption(), which keeps them to the
    // command line.
    if (name == "config" || name == "backup" || name == "restore") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return bad(std::string(a) + " needs a file");
      if (name == "backup") s.backupTo = std::string(arguments[i + 1]);
      if (name == "restore") s.restoreFrom = std::string(arguments[i + 1]);
      ++i;
      continue;
    }
    // Only the first --verifier empties the list; later ones add to it. With A and B in the file
    // and "--verifier C --verifier D" on the command line, C and D remain.
    if (name == "verifier" && !verifiersGiven) {
      s.verifierPrograms.clear();
      verifiersGiven = true;
    }
    std::string_view value;
    // The next argument is taken as the value whatever it looks like: "--data --port" names a
    // folder "--port". When none is left the value stays empty, which applyOption() refuses with
    // what the option needs.
    if (!isSwitch(name) && i + 1 < arguments.size()) value = arguments[++i];
    const std::string problem = applyOption(s, name, value, std::string(a));
    if (problem == "unknown") return bad("unknown option " + std::string(a));
    if (!problem.empty()) return bad(problem);
  }
  if (s.database.empty() && s.dataDirectory.empty())
    return bad("say where the league is kept: --data DIR or --database WHERE");
  // A database that was named wins over the folder. Otherwise "--data league" gives
  // league/league.sqlite.
  if (s.database.empty()) s.database = (s.dataDirectory / "league.sqlite").string();
  // Checked after the loop, so the order in which the two were given does not matter.
  if (!s.backupTo.empty() && !s.restoreFrom.empty()) return bad("--backup and --restore are done one at a time");
  // Either half may come from the file and the other from the command line, so the pair can only
  // be judged here.
  if (!s.serve && s.workers == 0) return bad("--work with no workers would do nothing");
  out.settings = std::move(s);
  return out;
}

}  // namespace quib::league
