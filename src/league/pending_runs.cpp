/*
 * Keeps the unanswered runs in memory and in a file that mirrors them, and sends them until the
 * league answers. PendingRuns loads the file once, when constructed, and rewrites it after a
 * change. sendPending works on its own copy of that list, submits whichever run is due soonest,
 * and strikes each answered one from the file at once, so a kill midway loses no more than the
 * news of one answer. Backoff sets the pauses between failed tries.
 */
#include "league/pending_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "host/errors.h"

namespace quib::league {

namespace {

constexpr std::string_view kHeader = "# quibroll-league-play: courses not yet answered\n";

// One line "NAME VALUE" of the file.
std::string field(std::istream& in, std::string_view name, const std::filesystem::path& file) {
  // The space is part of the match, so a longer name starting the same way is not accepted. An
  // empty value keeps its space on the line and reads back as an empty string.
  std::string line;
  if (!std::getline(in, line) || !line.starts_with(std::string(name) + " ")) {
    throw FatalError(file.string() + " is damaged: " + std::string(name) + " is missing");
  }
  return line.substr(name.size() + 1);
}

// A field's value is one line of plain text.
bool plainLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

void writeAll(int fd, const std::string& text, const std::filesystem::path& file) {
  // One write may take only part of the text, so the loop goes on from what was done. An
  // interrupted call is repeated; a result of zero counts as a failure, or the loop might never
  // end.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw FatalError("cannot write " + file.string() + ": " + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

PendingRuns::PendingRuns(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    std::error_code error;
    // No file is an empty list. A file that exists but does not open is an error, since going on
    // with an empty list would let the next save replace it.
    if (!std::filesystem::exists(file_, error)) return;
    throw FatalError("cannot read " + file_.string());
  }
  std::string header;
  if (!std::getline(in, header) || header + "\n" != kHeader) {
    throw FatalError(file_.string() + " is not a file of courses not yet answered");
  }
  while (in.peek() != std::ifstream::traits_type::eof()) {
    PendingRun run;
    run.ticket = field(in, "ticket", file_);
    run.proof = field(in, "proof", file_);
    run.initials = field(in, "initials", file_);
    const std::string size = field(in, "recording", file_);
    std::size_t bytes = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), bytes);
    // The whole line must be a number: "12x", "-1" and an empty value are refused. The bound of
    // 16,777,216 bytes is checked before the resize, so a damaged size cannot ask for huge memory.
    if (error != std::errc{} || end != size.data() + size.size() || bytes > (1u << 24)) {
      throw FatalError(file_.string() + " is damaged: a recording's size is " + size);
    }
    run.recording.resize(bytes);
    // The recording is read by its length because it may itself hold line breaks. The newline
    // after it confirms that the length was right.
    if (!in.read(run.recording.data(), static_cast<std::streamsize>(bytes)) || in.get() != '\n') {
      throw FatalError(file_.string() + " is damaged: a recording is cut short");
    }
    runs_.push_back(std::move(run));
  }
}

void PendingRuns::add(PendingRun run) {
  // A line break inside one of these would shift the lines after it, and the file could not be
  // read back. The recording needs no such check, as its size is stored.
  if (!plainLine(run.ticket) || !plainLine(run.proof) || !plainLine(run.initials)) {
    throw FatalError("a league course's ticket, proof and initials are one line each");
  }
  // A ticket is kept once: adding it again replaces the earlier run and moves it to the end.
  std::erase_if(runs_, [&](const PendingRun& kept) { return kept.ticket == run.ticket; });
  runs_.push_back(std::move(run));
  save();
}

void PendingRuns::answered(const std::string& ticket) {
  if (std::erase_if(runs_, [&](const PendingRun& kept) { return kept.ticket == ticket; }) > 0) save();
}

void PendingRuns::save() const {
  std::ostringstream text;
  text << kHeader;
  for (const PendingRun& run : runs_) {
    text << "ticket " << run.ticket << "\nproof " << run.proof << "\ninitials " << run.initials << "\nrecording "
         << run.recording.size() << "\n"
         << run.recording << "\n";
  }
  std::error_code ignored;
  // A failure is ignored here because the open below then fails and reports it.
  std::filesystem::create_directories(file_.parent_path(), ignored);
  std::filesystem::path beside = file_;
  beside += ".new";
  // Created in the same folder because a rename is atomic only within one file system. Truncating
  // clears what an interrupted save left, and a new file is readable by its owner only.
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw FatalError("cannot write " + beside.string() + ": " + std::strerror(errno));
  try {
    writeAll(fd, text.str(), beside);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // The order matters: renamed before its contents are flushed, the file could be empty or partial
  // after a power cut.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(beside.c_str(), file_.c_str()) != 0) {
    throw FatalError("cannot keep " + file_.string() + ": " + std::strerror(errno));
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

std::chrono::milliseconds Backoff::after(int failures, const std::string& retryAfter) const {
  std::chrono::milliseconds wait = first;
  // With the defaults, failures 1, 2 and 3 give 500, 1000 and 2000 ms; the sixth reaches 16000 and
  // is cut to 15000. Stopping at the longest wait also keeps many failures from overflowing.
  for (int i = 1; i < failures && wait < longest; ++i) wait *= 2;
  int asked = 0;
  const auto [end, error] = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), asked);
  // Only a plain count of seconds is used; a date or an empty header is passed over. It can
  // lengthen the wait but not shorten it, and "120" still ends as the longest wait.
  if (error == std::errc{} && end == retryAfter.data() + retryAfter.size() && asked > 0) {
    wait = std::max(wait, std::chrono::milliseconds(std::chrono::seconds(asked)));
  }
  return std::min(wait, longest);
}

std::vector<SentRun> sendPending(LeagueClient& league, PendingRuns& pending, const std::string& claimKey,
                                 const Backoff& backoff, std::chrono::steady_clock::duration within,
                                 const std::function<void(std::chrono::milliseconds)>& wait) {
  using Clock = std::chrono::steady_clock;
  struct Try {
    PendingRun run;
    int failures = 0;
    Clock::time_point next;
  };
  const Clock::time_point deadline = Clock::now() + within;
  std::vector<Try> tries;
  // Copies, because answered() below removes entries from the list being walked here. All are due
  // at once.
  for (const PendingRun& run : pending.runs()) tries.push_back({run, 0, Clock::now()});
  std::vector<SentRun> sent;
  // Clients that lost the league together do not all come back at one moment.
  std::minstd_rand spread(std::random_device{}());
  while (!tries.empty()) {
    auto soonest =
        std::min_element(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.next < b.next; });
    // The soonest is past the deadline, so the others are too, and the loop ends without sleeping.
    // A try due in time is still made, even if its answer comes later.
    if (soonest->next > deadline) break;
    const Clock::time_point now = Clock::now();
    if (soonest->next > now) wait(std::chrono::duration_cast<std::chrono::milliseconds>(soonest->next - now));
    const PendingRun& run = soonest->run;
    const LeagueClient::Answer answer =
        league.submit({run.ticket, {}, run.proof}, run.recording, claimKey, run.initials);
    const bool taken = answer.status == 200 || answer.status == 202;
    const bool refused = answer.status >= 400 && answer.status < 500 && answer.status != 408 && answer.status != 429;
    if (taken || refused) {
      sent.push_back({run.ticket, true, taken ? static_cast<std::int64_t>(answer.json["id"].number()) : 0,
                      refused ? answer.json["error"].text() : std::string()});
      // The file is updated before the copy is erased: run refers into that copy and is not valid
      // after the erase.
      pending.answered(run.ticket);
      tries.erase(soonest);
      continue;
    }
    const std::chrono::milliseconds pause = backoff.after(++soonest->failures, answer.retryAfter);
    // Up to a quarter is added at random: a pause of 1000 ms becomes 1000 to 1250. The 1 keeps the
    // divisor above zero for very short pauses. As this comes after the cap, a 15 s pause can
    // reach 18.75 s.
    soonest->next = Clock::now() + pause + std::chrono::milliseconds(spread() % (pause.count() / 4 + 1));
  }
  for (const Try& left : tries) sent.push_back({left.run.ticket, false, 0, {}});
  return sent;
}

}  // namespace quib::league
