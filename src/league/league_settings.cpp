#include "league/league_settings.h"

#include <charconv>

#include "league/usable_cores.h"

namespace quib::league {

namespace {

template <typename Number>
bool readNumber(std::string_view text, Number low, Number high, Number& into) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  into = value;
  return true;
}

}  // namespace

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
         "                          this program)\n"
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
         "  --log FILE              append a JSON line for each request and verdict to FILE (default: stderr)\n";
}

ParsedLeagueSettings parseLeagueSettings(std::span<const std::string_view> arguments) {
  LeagueSettings s;
  s.workers = usableCores();
  ParsedLeagueSettings out;
  const auto bad = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    const auto number = [&](auto low, auto high, auto& into) {
      const auto v = value();
      return v && readNumber(*v, low, high, into);
    };
    if (a == "--help" || a == "-h") {
      out.help = true;
      return out;
    } else if (a == "--data") {
      const auto v = value();
      if (!v || v->empty()) return bad("--data needs a folder");
      s.dataDirectory = std::string(*v);
    } else if (a == "--database") {
      const auto v = value();
      if (!v || v->empty()) return bad("--database needs an SQLite file or a postgresql:// address");
      s.database = std::string(*v);
    } else if (a == "--web") {
      const auto v = value();
      if (!v || v->empty()) return bad("--web needs a folder");
      s.webDirectory = std::string(*v);
    } else if (a == "--no-web") {
      s.serveWeb = false;
    } else if (a == "--listen") {
      const auto v = value();
      if (!v || v->empty()) return bad("--listen needs an address");
      s.listen = std::string(*v);
    } else if (a == "--port") {
      if (!number(0, 65535, s.port)) return bad("--port needs a number from 0 to 65535");
    } else if (a == "--workers") {
      if (!number(0, 256, s.workers)) return bad("--workers needs a number from 0 to 256");
    } else if (a == "--work") {
      s.serve = false;
    } else if (a == "--verifier") {
      const auto v = value();
      if (!v || v->empty()) return bad("--verifier needs a program");
      s.verifierPrograms.emplace_back(std::string(*v));
    } else if (a == "--reference") {
      const auto v = value();
      if (!v || v->empty()) return bad("--reference needs a folder");
      s.referenceDirectory = std::string(*v);
    } else if (a == "--no-sandbox") {
      s.sandbox = false;
    } else if (a == "--verify-seconds") {
      int seconds = 0;
      if (!number(1, 3600, seconds)) return bad("--verify-seconds needs a number from 1 to 3600");
      s.limits.wallTime = std::chrono::seconds(seconds);
      s.limits.cpuSeconds = seconds;
    } else if (a == "--lease-seconds") {
      int seconds = 0;
      if (!number(1, 86400, seconds)) return bad("--lease-seconds needs a number from 1 to 86400");
      s.leaseMs = seconds * 1000LL;
    } else if (a == "--attempts") {
      if (!number(1, 1000, s.maxAttempts)) return bad("--attempts needs a number from 1 to 1000");
    } else if (a == "--queue") {
      if (!number(std::int64_t{1}, std::int64_t{100'000'000}, s.largestQueue))
        return bad("--queue needs a number from 1");
    } else if (a == "--rate") {
      if (!number(0.001, 1e6, s.ratePerSecond)) return bad("--rate needs a number of requests a second");
    } else if (a == "--burst") {
      if (!number(1.0, 1e7, s.burst)) return bad("--burst needs a number of requests");
    } else if (a == "--proof-bits") {
      if (!number(0, 28, s.proofBits)) return bad("--proof-bits needs a number from 0 to 28");
    } else if (a == "--connections") {
      if (!number(1, 1'000'000, s.connections)) return bad("--connections needs a number from 1 to 1000000");
    } else if (a == "--per-address") {
      if (!number(1, 1'000'000, s.connectionsPerAddress)) return bad("--per-address needs a number from 1 to 1000000");
    } else if (a == "--request-seconds") {
      if (!number(1, 3600, s.requestSeconds)) return bad("--request-seconds needs a number from 1 to 3600");
    } else if (a == "--idle-seconds") {
      if (!number(1, 3600, s.idleSeconds)) return bad("--idle-seconds needs a number from 1 to 3600");
    } else if (a == "--log") {
      const auto v = value();
      if (!v || v->empty()) return bad("--log needs a file");
      s.logFile = std::string(*v);
    } else {
      return bad("unknown option " + std::string(a));
    }
  }
  if (s.database.empty() && s.dataDirectory.empty())
    return bad("say where the league is kept: --data DIR or --database WHERE");
  if (s.database.empty()) s.database = (s.dataDirectory / "league.sqlite").string();
  if (!s.serve && s.workers == 0) return bad("--work with no workers would do nothing");
  out.settings = std::move(s);
  return out;
}

}  // namespace quib::league
