/*
 * Turns the way a verifier process ended, and the first line it printed, into a Judgement. The
 * checks go from the outside in: the ending, the exit status, whether the answer parses, the
 * build, and last the result. Trouble with the machinery comes back through fault without a
 * verdict, while a finding about the recording comes back as a Verdict, so the worker can tell a
 * retry from a final answer.
 */
#include "league/verdict.h"

#include <cmath>
#include <cstdio>

#include "league/json.h"

namespace quib::league {

namespace {

// A window's emulated time runs with the real clock; a little is allowed for
// the time an answer takes on its way.
constexpr double kLiveSlackSeconds = 5;

Judgement fault(std::string why) { return Judgement{std::nullopt, std::move(why)}; }

// The verdict keeps verified at its default of false, and the whole answer line goes along with
// the reason.
Verdict rejected(std::string reason, const std::string& answer) {
  Verdict v;
  v.reason = std::move(reason);
  v.resultJson = answer;
  return v;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::optional<int> courseSeconds(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The %c is there to catch trailing text: "0:28:27" converts three fields and passes, "0:28:27x"
  // converts four and is refused.
  if (std::sscanf(text.c_str(), "%d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return std::nullopt;
  if (h < 0 || h > 99 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  // For "1:23:45" this is (60 + 23) * 60 + 45 = 5025.
  return (h * 60 + m) * 60 + s;
}

Judgement judge(const Job& job, const VerifierRun& run) {
  switch (run.ending) {
    case VerifierRun::Ending::NotStarted: return fault("the verifier could not start: " + firstLine(run.errors));
    case VerifierRun::Ending::TimedOut: return fault("the verifier ran past its time and was stopped");
    case VerifierRun::Ending::Killed:
      return fault("the verifier was ended by signal " + std::to_string(run.status) + " (" + firstLine(run.errors) +
                   ")");
    case VerifierRun::Ending::Exited: break;
  }
  if (run.status != 0 && run.status != 1 && run.status != 2) {
    return fault("the verifier failed with status " + std::to_string(run.status) + ": " + firstLine(run.errors));
  }
  const std::string line = firstLine(run.answer);
  const auto answer = parseJson(line);
  if (!answer || !answer->isObject() || (*answer)["result"].text().empty()) {
    return fault("the verifier's answer could not be read");
  }
  const Json& a = *answer;
  const std::string result = a["result"].text();
  // Compared before the result is looked at: another build's answer proves nothing about this run,
  // so a mismatch is a fault and not a rejection.
  if (a["version"].text() != job.version) {
    return fault("the verifier of build " + a["version"].text() + " answered for a run of build " + job.version);
  }
  if (result == "invalid") return Judgement{rejected("not a recording: " + a["reason"].text(), line), {}};
  if (result == "incomplete") return Judgement{rejected(a["reason"].text(), line), {}};
  // A practice is played on a PC of its own, from a moment the player picked.
  if (result == "practice") {
    return Judgement{rejected("a practice recording (" + a["reason"].text() + "): the league takes only courses", line),
                     {}};
  }
  // An unknown result, or "finished" with status 1 or 2, ends here as a fault; below this line the
  // course did finish.
  if (result != "finished" || run.status != 0) return fault("the verifier's answer and its status disagree");

  if (!a["refused"].items().empty()) {
    return Judgement{rejected("the recording asks for commands a league run cannot hold", line), {}};
  }
  const int course = static_cast<int>(a["course"].number());
  if (course != 6 && course != 12) return Judgement{rejected("the course is neither six nor twelve holes", line), {}};
  const auto total = courseSeconds(a["total"].text());
  if (!total) return fault("the verifier's course total could not be read");

  Verdict v;
  v.verified = true;
  v.course = course;
  v.totalSeconds = *total;
  v.forfeits = static_cast<int>(a["forfeits"].number());
  v.speedChanged = a["speedChanged"].flag();
  const double emulated = a["emulatedSeconds"].number();
  v.emulatedMs = static_cast<std::int64_t>(std::llround(emulated * 1000));
  // With 1700 seconds between ticket and submission, an emulated length of 1705 is still live and
  // 1706 is not. A run that is not live stays verified.
  v.live = static_cast<double>(job.submittedMs - job.ticketMs) / 1000 + kLiveSlackSeconds >= emulated;
  v.finalDigest = a["finalDigest"].text();
  v.verifierVersion = a["version"].text();
  v.initials = a["initials"].text().substr(0, 3);
  v.resultJson = line;
  return Judgement{std::move(v), {}};
}

}  // namespace quib::league
