// quibroll-league-play: plays one league course in the window and submits it.
//
//   quibroll-league-play URL [--daily] [--quibroll PROGRAM] [--claim-key FILE] [--pending FILE]
//                            [--wait-seconds N] [--send-pending]
//
// It takes a ticket from the league at URL (http://HOST:PORT), of today's
// daily course with --daily (the day by this machine's clock, in UTC), starts the
// game in a window at the ticket's clock on an empty data folder (the
// standard files), recording; when the window closes it sends the course
// and waits for the verdict (up to N seconds, default 120). The claim key
// that proves the runs are the player's own is kept in FILE (default:
// quibroll/league-claim-key in the XDG data home), made on first use.
//
// A finished course is kept (--pending, default quibroll/league-pending
// beside the claim key) until the league answers it, and sent again with
// growing waits meanwhile: one the league did not answer in time is sent
// first the next time, or with --send-pending alone.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/version.h"
#include "host/errors.h"
#include "league/address_ranges.h"
#include "league/daily_course.h"
#include "league/league_client.h"
#include "league/pending_runs.h"
#include "league/worker.h"

namespace {

using namespace quib::league;

// An empty XDG_DATA_HOME counts as unset. With no HOME either, the key goes under .local/share in
// the current folder.
std::filesystem::path defaultKeyFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::filesystem::path base =
      data && *data ? std::filesystem::path(data) : std::filesystem::path(home ? home : ".") / ".local/share";
  return base / "quibroll" / "league-claim-key";
}

// Reuses the file's first line if it has at least 16 characters; a missing file or a shorter line
// is replaced by a new key. Gives nothing when the new key could not be written, so that no run is
// sent under a key that would be lost.
std::optional<std::string> claimKey(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string key;
  if (in && std::getline(in, key) && key.size() >= 16) return key;
  std::error_code error;
  // The error is not looked at here: if the folder is missing, the write below fails and reports
  // it.
  std::filesystem::create_directories(file.parent_path(), error);
  key = randomHex(24);
  // The mask makes a newly created file readable by its owner only. It applies to the whole
  // process, so it is put back as soon as the file is open.
  const mode_t old = umask(077);
  std::ofstream out(file, std::ios::trunc);
  umask(old);
  out << key << "\n";
  if (!out.flush()) return std::nullopt;
  return key;
}

// Runs the game and waits for it to end. Gives its exit status, 127 if the program could not be
// started, or -1 if the fork or wait failed or a signal ended it; main takes anything but 0 as a
// failure.
int runGame(const std::filesystem::path& program, const std::string& clock, const std::filesystem::path& folder,
            const std::filesystem::path& recording) {
  const pid_t child = fork();
  if (child == 0) {
    execl(program.c_str(), program.c_str(), "--clock", clock.c_str(), "--data-dir", folder.c_str(), "--record",
          recording.c_str(), static_cast<char*>(nullptr));
    // _exit and not exit: the child shares copies of the parent's output buffers and exit
    // handlers, which must not run twice.
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The league's word on a run it has: 0 once verified.
int reportVerdict(LeagueClient& league, std::int64_t id, int waitSeconds, const std::string& url) {
  std::cout << "Sent as run " << id << "; verifying...\n";
  const Json verdict = league.finalStatus(id, std::chrono::seconds(waitSeconds));
  const std::string status = verdict["status"].text();
  if (status == "verified") {
    std::cout << "Verified: " << verdict["total"].text() << " over " << verdict["course"].number() << " holes";
    if (verdict["rank"].number() > 0) std::cout << ", rank " << verdict["rank"].number();
    if (const std::string day = verdict["daily"].text(); !day.empty()) std::cout << " on the daily course of " << day;
    std::cout << " (" << url << "/)\n";
    return 0;
  }
  std::cout << "Run " << id << " is " << (status.empty() ? "not verified yet" : status) << ": "
            << verdict["reason"].text() << "\n";
  return 1;
}

// Sends what is kept until the league answers it; for each run answered,
// its verdict. 0 when every run is verified.
int sendKept(LeagueClient& league, PendingRuns& pending, const std::string& key, int waitSeconds,
             const std::string& url, const std::filesystem::path& pendingFile) {
  const auto sent = sendPending(league, pending, key, Backoff{}, std::chrono::seconds(waitSeconds),
                                [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
  int result = 0;
  for (const SentRun& run : sent) {
    if (!run.answered) {
      std::cerr << "quibroll-league-play: the league has not answered; the course is kept in " << pendingFile
                << " and sent the next time (or now: quibroll-league-play " << url << " --send-pending)\n";
      result = 1;
    } else if (run.id == 0) {
      std::cerr << "quibroll-league-play: the league did not take the run: "
                << (run.problem.empty() ? "no reason given" : run.problem) << "\n";
      result = 1;
    } else if (reportVerdict(league, run.id, waitSeconds, url) != 0) {
      result = 1;
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  std::string url;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quibroll";
  std::filesystem::path keyFile = defaultKeyFile();
  std::filesystem::path pendingFile;
  bool onlyKept = false;
  int waitSeconds = 120;
  bool daily = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--daily") {
      daily = true;
    } else if (a[i] == "--wait-seconds" && i + 1 < a.size() && std::atoi(a[i + 1].c_str()) > 0) {
      waitSeconds = std::atoi(a[++i].c_str());
    } else if (a[i] == "--quibroll" && i + 1 < a.size()) {
      program = a[++i];
    } else if (a[i] == "--claim-key" && i + 1 < a.size()) {
      keyFile = a[++i];
    } else if (a[i] == "--pending" && i + 1 < a.size()) {
      pendingFile = a[++i];
    } else if (a[i] == "--send-pending") {
      onlyKept = true;
    } else if (url.empty() && a[i].starts_with("http://")) {
      url = a[i];
    } else {
      url.clear();
      break;
    }
  }
  const std::size_t colon = url.rfind(':');
  if (url.empty() || colon < 7) {
    std::cerr << "usage: quibroll-league-play http://HOST:PORT [--daily] [--quibroll PROGRAM] [--claim-key FILE] "
                 "[--pending FILE] [--wait-seconds N] [--send-pending]\n";
    return 2;
  }
  const std::string host = url.substr(7, colon - 7);
  const int port = std::atoi(url.c_str() + colon + 1);
  const auto key = claimKey(keyFile);
  if (!key) {
    std::cerr << "quibroll-league-play: cannot keep the claim key in " << keyFile << "\n";
    return 1;
  }

  if (pendingFile.empty()) pendingFile = keyFile.parent_path() / "league-pending";
  std::optional<PendingRuns> pending;
  try {
    pending.emplace(pendingFile);
  } catch (const quib::FatalError& failure) {
    std::cerr << "quibroll-league-play: " << failure.what() << "\n";
    return 1;
  }

  LeagueClient league(host, port);
  if (!pending->runs().empty()) {
    std::cout << "Sending " << pending->runs().size() << " course(s) kept from before...\n";
    const int kept = sendKept(league, *pending, *key, waitSeconds, url, pendingFile);
    if (onlyKept) return kept;
  } else if (onlyKept) {
    std::cout << "No course is waiting to be sent.\n";
    return 0;
  }
  std::string problem;
  // Today by this machine's clock, in UTC, as the league counts days.
  const std::string day = daily ? utcDay(nowMs()) : "";
  const auto ticket = league.ticket(std::string(quib::kVersion), *key, problem, day);
  if (!ticket) {
    std::cerr << "quibroll-league-play: no ticket: " << problem << "\n";
    return 1;
  }
  char folderName[] = "/tmp/quibroll-league-XXXXXX";
  if (!mkdtemp(folderName)) {
    std::cerr << "quibroll-league-play: cannot make a data folder\n";
    return 1;
  }
  const std::filesystem::path folder = folderName;
  const std::filesystem::path recording = folder / "league-run.txt";
  std::cout << (daily ? "The daily course of " + day : std::string("A league course")) << " starts at " << ticket->clock
            << ". Play it to the end; then close the window.\n";
  const int played = runGame(program, ticket->clock, folder / "data", recording);
  std::ifstream in(recording, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (played != 0 || text.str().empty()) {
    std::cerr << "quibroll-league-play: the game ended without a recording (status " << played << ")\n";
    return 1;
  }
  const CheckedRecording run = leagueFormOfWindowRecording(text.str());
  if (!run.recording) {
    std::cerr << "quibroll-league-play: " << run.problem << "\n";
    return 1;
  }
  try {
    pending->add({ticket->id, ticket->proof, "", run.recording->canonical});
  } catch (const quib::FatalError& failure) {
    std::cerr << "quibroll-league-play: " << failure.what() << "\n";
    return 1;
  }
  return sendKept(league, *pending, *key, waitSeconds, url, pendingFile);
}
