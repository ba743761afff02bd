/*
 * Replays every reference recording on every verifier build and words each disagreement as a
 * refusal. refusedBuilds pairs builds with recordings, and its threads draw the pairs from a
 * shared counter. Each run goes through replayDifference, which answers with an empty string for a
 * match. The refusals are gathered once all threads have ended, in the order the pairs were made,
 * whichever replay finished first.
 */
#include "league/admission.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "league/json.h"
#include "league/usable_cores.h"

namespace quib::league {

namespace {

// Without a newline, find gives npos and substr returns the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string orNothing(const std::string& text) { return text.empty() ? "nothing" : text; }

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The last part is joined by "and", those before it by commas: three parts give "a, b and c",
    // two give "a and b".
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

std::string failed(const std::string& why) { return "does not replay: " + why; }

}  // namespace

std::string replayDifference(const ReferenceRecording& reference, const VerifierRun& run) {
  const std::string errors = firstLine(run.errors);
  switch (run.ending) {
    case VerifierRun::Ending::NotStarted: return failed("the verifier could not start: " + errors);
    case VerifierRun::Ending::TimedOut: return failed("the verifier ran past its time and was stopped");
    case VerifierRun::Ending::Killed:
      return failed("the verifier was ended by signal " + std::to_string(run.status) +
                    (errors.empty() ? "" : " (" + errors + ")"));
    case VerifierRun::Ending::Exited: break;
  }
  // quibroll --verify exits with 1 or 2 for a course it could not prove.
  if (run.status < 0 || run.status > 2) {
    return failed("the verifier failed with status " + std::to_string(run.status) +
                  (errors.empty() ? "" : ": " + errors));
  }
  // From here the answer decides and the status no longer counts, so a run that exits with 1 or 2
  // still matches a reference that gives the same result.
  const auto answer = parseJson(firstLine(run.answer));
  // An answer without a result is unreadable as a whole; an empty total or digest is compared like
  // any other value and told as "nothing" where it differs.
  if (!answer || !answer->isObject() || (*answer)["result"].text().empty()) {
    return failed("the verifier's answer could not be read");
  }
  const Json& a = *answer;
  std::vector<std::string> differences;
  if (a["result"].text() != reference.result) {
    differences.push_back("result " + a["result"].text() + " instead of " + reference.result);
  }
  const int course = static_cast<int>(a["course"].number());
  if (course != reference.course) {
    differences.push_back("a course of " + std::to_string(course) + " holes instead of " +
                          std::to_string(reference.course));
  }
  if (a["total"].text() != reference.total) {
    differences.push_back("total " + orNothing(a["total"].text()) + " instead of " + reference.total);
  }
  if (a["finalDigest"].text() != reference.finalDigest) {
    differences.push_back("final digest " + orNothing(a["finalDigest"].text()) + " instead of " +
                          reference.finalDigest);
  }
  return differences.empty() ? "" : "replays to " + joined(differences);
}

std::vector<std::string> refusedBuilds(const Verifiers& verifiers, const ReferenceArchive& archive,
                                       const VerifierLimits& limits, const std::filesystem::path& scratch) {
  struct Check {
    const std::string* version;
    const Verifier* verifier;
    const ReferenceRecording* reference;
    std::string difference;
  };
  // The entries point into `verifiers` and `archive` rather than copying them. The list is
  // complete before the first thread starts, so no entry moves while a thread writes to it.
  std::vector<Check> checks;
  for (const auto& [version, verifier] : verifiers) {
    for (const ReferenceRecording& reference : archive.recordings)
      checks.push_back({&version, &verifier, &reference, {}});
  }
  // Each replay is a process of its own and takes a core for a moment:
  // side by side, the league starts about as soon with three builds as with one.
  std::atomic<std::size_t> next{0};
  const auto replay = [&] {
    // Each index is handed out once, so no two threads write the same entry and no lock is needed.
    // With two threads and three checks, 0, 1 and 2 are replayed, and drawing 3 and 4 ends the
    // loops.
    for (std::size_t i = next++; i < checks.size(); i = next++) {
      Check& c = checks[i];
      c.difference = replayDifference(*c.reference, runVerifier(*c.verifier, c.reference->recording, limits, scratch));
    }
  };
  const auto cores = static_cast<std::size_t>(usableCores());
  std::vector<std::thread> replayers;
  // Eight cores and three checks start three threads.
  for (std::size_t i = 0; i < std::min(cores, checks.size()); ++i) replayers.emplace_back(replay);
  // The differences may be read only after every thread has been joined.
  for (std::thread& t : replayers) t.join();

  std::vector<std::string> refused;
  // A build that differs on several recordings is listed once for each.
  for (const Check& c : checks) {
    if (c.difference.empty()) continue;
    refused.push_back("build " + *c.version + " (" + c.verifier->program.string() +
                      ") is refused: " + c.reference->name + " " + c.difference);
  }
  return refused;
}

}  // namespace quib::league
