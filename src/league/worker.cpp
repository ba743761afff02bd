#include "league/worker.h"

#include <cstdio>
#include <thread>

#include "league/address_ranges.h"
#include "league/log_line.h"
#include "league/storage.h"
#include "league/verdict.h"

namespace quib::league {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

FoundVerifiers findVerifiers(const std::vector<std::filesystem::path>& programs, bool sandbox,
                             const VerifierLimits& limits, const std::filesystem::path& winePrefix) {
  FoundVerifiers found;
  for (const auto& given : programs) {
    const std::string& name = given.native();
    const bool windows = name.starts_with(kWineBuild);
    if (windows && winePrefix.empty()) {
      found.error = name + " is a Windows build, and no Wine prefix is given (--wine-prefix DIR)";
      return found;
    }
    const std::filesystem::path program = windows ? name.substr(kWineBuild.size()) : name;
    Verifier asking{std::filesystem::absolute(program), {"--version"}, false, windows ? winePrefix : ""};
    const VerifierRun run = runVerifier(asking, "", limits, std::filesystem::temp_directory_path());
    const std::string line = run.answer.substr(0, run.answer.find_first_of("\r\n"));
    if (run.ending != VerifierRun::Ending::Exited || run.status != 0 || !line.starts_with("quibroll ")) {
      found.error = name + " does not answer --version as a quibroll build does";
      return found;
    }
    found.verifiers.emplace(line.substr(9),
                            Verifier{asking.program, verifyArguments(limits), sandbox, asking.winePrefix});
  }
  return found;
}

namespace {

// A verdict is worth a few tries at a busy database: without it the job
// waits for its lease to run out and is verified again.
template <typename Write>
void persistently(Write write) {
  for (int attempt = 1;; ++attempt) {
    try {
      write();
      return;
    } catch (const DatabaseBusy&) {
      if (attempt == 10) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
  }
}

// One line a verification: what it proved, or why the machinery failed it
// (the run then goes back to the queue, or to `error` after its attempts);
// `written` is false when the lease had passed to another worker, whose
// verdict counts instead.
LogLine verdictLine(const Job& job, const Judgement& judgement, double ms, bool written) {
  LogLine line("verdict");
  line.number("run", job.runId).text("build", job.version).number("attempt", job.attempts);
  if (const auto& v = judgement.verdict) {
    line.text("outcome", v->verified ? "verified" : "rejected");
    if (v->verified) {
      line.number("course", v->course).number("totalSeconds", v->totalSeconds).number("forfeits", v->forfeits);
      line.flag("speedChanged", v->speedChanged).flag("live", v->live);
    } else {
      line.text("reason", v->reason);
    }
  } else {
    line.text("outcome", "failed").text("reason", judgement.fault);
  }
  line.decimal("verifyMs", ms).flag("written", written);
  return line;
}

void verifyOne(WorkerContext& c, Storage& storage, const Job& job) {
  const auto [first, last] = c.verifiers.equal_range(job.version);
  if (first == last) {
    // Submissions are checked against the builds at hand, so only a league
    // started again without that build comes here.
    persistently([&] { storage.failJob(job, "no verifier of build " + job.version + " is at hand", 1, nowMs()); });
    return;
  }
  // Builds of one version take its runs in turn, by the run's number.
  const auto verifier = std::next(first, static_cast<long>(job.runId % std::distance(first, last)));
  // The lease is renewed a third of its length at a time while the verifier
  // runs: a verification as long as the wall limit allows keeps its job.
  std::int64_t renewed = nowMs();
  const auto renew = [&] {
    if (nowMs() - renewed < c.settings.leaseMs / 3) return;
    renewed = nowMs();
    try {
      storage.renewLease(job, renewed + c.settings.leaseMs);
    } catch (const std::exception& e) {
      // Tried again in a moment; a lease that runs out meanwhile goes to
      // another worker, and this worker's verdict is not written.
      std::fprintf(stderr, "quibroll-league: run %lld: the lease could not be renewed: %s\n",
                   static_cast<long long>(job.runId), e.what());
    }
  };
  const auto began = std::chrono::steady_clock::now();
  const VerifierRun run = runVerifier(verifier->second, job.recording, c.settings.limits, c.scratch, renew);
  const Judgement judgement = judge(job, run);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  const VerdictKind kind = !judgement.verdict            ? VerdictKind::Fault
                           : judgement.verdict->verified ? VerdictKind::Verified
                                                         : VerdictKind::Rejected;
  if (c.metrics) c.metrics->verdict(kind, ms);
  bool written = false;
  if (judgement.verdict) {
    persistently([&] { written = storage.finishJob(job, *judgement.verdict, nowMs()); });
  } else {
    std::fprintf(stderr, "quibroll-league: run %lld: %s\n", static_cast<long long>(job.runId), judgement.fault.c_str());
    persistently([&] { written = storage.failJob(job, judgement.fault, c.settings.maxAttempts, nowMs()); });
  }
  if (c.log) c.log->write(verdictLine(job, judgement, ms, written));
}

}  // namespace

void workUntilStopped(WorkerContext c) {
  if (c.metrics) c.metrics->workerStarted();
  while (!c.stopping) {
    try {
      auto db = c.connections.borrow();
      try {
        Storage storage(*db);
        const auto job = storage.claimJob(nowMs(), c.settings.leaseMs, c.settings.maxAttempts, randomHex(16));
        if (!job) {
          c.doorbell.waitFor(c.settings.idlePoll);
          continue;
        }
        verifyOne(c, storage, *job);
      } catch (const DatabaseBusy&) {
        c.doorbell.waitFor(c.settings.idlePoll);
      } catch (...) {
        db.markBroken();
        throw;
      }
    } catch (const std::exception& e) {
      // The database is out of reach: try again in a moment. The job, if
      // one was leased, comes back when its lease runs out.
      std::fprintf(stderr, "quibroll-league: worker: %s\n", e.what());
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  if (c.metrics) c.metrics->workerStopped();
}

}  // namespace quib::league
