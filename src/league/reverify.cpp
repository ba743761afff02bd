/*
 * Judges the kept runs again with another verifier build, carries the differences through a text
 * report, and later writes them over the kept verdicts. reverifyArchive reads the runs and fills a
 * report, which reportFile turns into JSON lines; readReportFile parses those lines back and
 * applyReverify updates the rows. KeptVerdict is the form both halves compare: it decides what
 * counts as a change, and whether a row still holds the verdict the report found.
 */
#include "league/reverify.h"

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "league/json.h"
#include "league/time_text.h"
#include "league/verdict.h"

namespace quib::league {

namespace {

// An absent value counts as 0; text that does not begin with a number makes std::stoll throw.
std::int64_t number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }
std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The order is a contract: keptFrom reads these seven by position. A column added here moves those
// that reverifyArchive selects after them.
constexpr std::string_view kKeptColumns =
    "status, reason, course, total_seconds, forfeits, speed_changed, final_digest";

// `at` is where status stands in the row: 1 in reverifyArchive, which selects the id first, and 0
// in applyReverify.
KeptVerdict keptFrom(const Row& r, std::size_t at) {
  return KeptVerdict{textOf(r[at]),
                     textOf(r[at + 1]),
                     static_cast<int>(number(r[at + 2])),
                     static_cast<int>(number(r[at + 3])),
                     static_cast<int>(number(r[at + 4])),
                     number(r[at + 5]) != 0,
                     textOf(r[at + 6])};
}

// Leaves out live, emulatedMs, verifierVersion and resultJson, so a new verdict that differs in
// those alone is no change.
KeptVerdict keptOf(const Verdict& v) {
  return KeptVerdict{v.verified ? "verified" : "rejected",
                     v.reason,
                     v.course,
                     v.totalSeconds,
                     v.forfeits,
                     v.speedChanged,
                     v.finalDigest};
}

// A run without its recording, which a worker fetches only when its turn comes, so that the whole
// archive's recordings are not in memory together.
struct KeptRun {
  std::int64_t id = 0;
  KeptVerdict verdict;
  std::string version;
  std::int64_t ticketMs = 0;
  std::int64_t submittedMs = 0;
};

// The keys must stay those keptFromJson reads, and the closing brace must stay the last character,
// since reportFile takes it off to add more fields.
std::string keptJson(const KeptVerdict& k) {
  return "{\"status\":" + jsonString(k.status) + ",\"reason\":" + jsonString(k.reason) +
         ",\"course\":" + std::to_string(k.course) + ",\"totalSeconds\":" + std::to_string(k.totalSeconds) +
         ",\"forfeits\":" + std::to_string(k.forfeits) + ",\"speedChanged\":" + (k.speedChanged ? "true" : "false") +
         ",\"finalDigest\":" + jsonString(k.finalDigest) + "}";
}

KeptVerdict keptFromJson(const Json& j) {
  return KeptVerdict{j["status"].text(),
                     j["reason"].text(),
                     static_cast<int>(j["course"].number()),
                     static_cast<int>(j["totalSeconds"].number()),
                     static_cast<int>(j["forfeits"].number()),
                     j["speedChanged"].flag(),
                     j["finalDigest"].text()};
}

// The digest is cut to 12 characters for reading only; verdicts are compared on all of it.
std::string described(const KeptVerdict& k) {
  if (k.status != "verified") return k.status + " (" + k.reason + ")";
  return "verified, " + std::to_string(k.course) + " holes in " + courseTime(k.totalSeconds) +
         (k.forfeits ? " with " + std::to_string(k.forfeits) + " forfeited" : "") +
         (k.speedChanged ? ", speed changed" : "") + ", final state " + k.finalDigest.substr(0, 12);
}

}  // namespace

// The workers share one counter and each writes only the slot of the run it took, so the two
// result vectors need no lock and the report is in order of id, whichever worker ends first.
ReverifyReport reverifyArchive(Database& db, const std::string& buildVersion, const Verifier& build,
                               const VerifierLimits& limits, const std::filesystem::path& scratch, int jobs) {
  std::vector<KeptRun> runs;
  for (const Row& r : db.run("SELECT id, " + std::string(kKeptColumns) +
                             ", version, ticket_ms, submitted_ms FROM runs WHERE status IN ('verified', 'rejected') "
                             "ORDER BY id")) {
    // Column 0 is the id, 1 to 7 the verdict, 8 to 10 the version and the two times.
    runs.push_back(KeptRun{number(r[0]), keptFrom(r, 1), textOf(r[8]), number(r[9]), number(r[10])});
  }
  ReverifyReport report;
  report.build = buildVersion;
  // Sized before any thread starts and never resized while they run, as workers write into the
  // slots at the same time.
  std::vector<std::optional<VerdictChange>> changes(runs.size());
  std::vector<std::string> faults(runs.size());
  std::mutex reading;  // one connection, one query at a time
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> verified{0};
  const auto work = [&] {
    // Each index is handed out once. With 3 runs and 2 workers, indexes 0 and 1 go first, the
    // worker that ends first takes 2, and the 3 and 4 drawn after that end both loops.
    for (std::size_t i = next++; i < runs.size(); i = next++) {
      const KeptRun& kept = runs[i];
      std::vector<Row> rows;
      {
        // Held for the query alone: the verifier below runs outside the lock, or the workers would
        // take turns.
        const std::lock_guard lock(reading);
        rows = db.run("SELECT recording FROM runs WHERE id = ?", {kept.id});
      }
      if (rows.empty()) continue;  // deleted by its player meanwhile
      Job job{kept.id, "", textOf(rows[0][0]), kept.version, 0, kept.ticketMs, kept.submittedMs};
      const VerifierRun run = runVerifier(build, job.recording, limits, scratch);
      // Counts faults too, but not a run deleted meanwhile, so the total can be lower than the
      // number of runs listed at the start.
      ++verified;
      // What the new build says of the run, whichever build the run named:
      // the judgement takes the answer's own version.
      if (const auto answer = parseJson(firstLine(run.answer)); answer && answer->isObject()) {
        // If the first line of the answer is no JSON object, the job keeps the version from its
        // row.
        job.version = (*answer)["version"].text();
      }
      const Judgement judgement = judge(job, run);
      if (!judgement.verdict) {
        // A fault goes to the report as text only; applyReverify does not look at faults, so the
        // run keeps its verdict.
        faults[i] = "run " + std::to_string(kept.id) + ": " + judgement.fault;
      } else if (keptOf(*judgement.verdict) != kept.verdict) {
        // The whole new verdict is stored, not just the compared fields, because applyReverify
        // writes the others to the row as well.
        changes[i] = VerdictChange{kept.id, kept.verdict, *judgement.verdict};
      }
    }
  };
  std::vector<std::thread> workers;
  // No more threads than runs: 8 jobs for 3 runs start 3.
  for (int i = 0; i < jobs && static_cast<std::size_t>(i) < runs.size(); ++i) workers.emplace_back(work);
  // The slots and the count may be read only after every worker has ended.
  for (std::thread& t : workers) t.join();
  report.runs = verified;
  for (auto& c : changes) {
    if (c) report.changes.push_back(std::move(*c));
  }
  for (auto& f : faults) {
    if (!f.empty()) report.faults.push_back(std::move(f));
  }
  return report;
}

std::string reportFile(const ReverifyReport& report) {
  std::string out = "{\"reverify\":" + jsonString(report.build) + ",\"runs\":" + std::to_string(report.runs) + "}\n";
  for (const VerdictChange& c : report.changes) {
    const Verdict& v = c.after;
    std::string after = keptJson(keptOf(v));
    // Reopens the object by dropping its closing brace, so the four fields that KeptVerdict lacks
    // join the same object. resultJson goes in as a string, not as a nested object, and is read
    // back as text.
    after.pop_back();
    after += ",\"live\":" + std::string(v.live ? "true" : "false") + ",\"emulatedMs\":" + std::to_string(v.emulatedMs) +
             ",\"verifierVersion\":" + jsonString(v.verifierVersion) + ",\"resultJson\":" + jsonString(v.resultJson) +
             "}";
    out += "{\"run\":" + std::to_string(c.runId) + ",\"before\":" + keptJson(c.before) + ",\"after\":" + after + "}\n";
  }
  for (const std::string& fault : report.faults) out += "{\"fault\":" + jsonString(fault) + "}\n";
  return out;
}

// The first bad line ends the reading with no report at all, so a damaged file is not applied in
// part.
ReadReport readReportFile(const std::string& text) {
  ReverifyReport report;
  int line = 0;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a newline is still read: in "ab\ncd" the first end is 2, the second
    // search finds nothing and min gives 5, and start becomes 6, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view content(text.data() + start, end - start);
    start = end + 1;
    ++line;
    const auto json = parseJson(content);
    const auto bad = [&](const std::string& why) {
      return ReadReport{std::nullopt, "line " + std::to_string(line) + ": " + why};
    };
    if (!json || !json->isObject()) return bad("not a line of a re-verification report");
    const Json& j = *json;
    if (line == 1) {
      if (j["reverify"].text().empty()) return bad("the report does not begin by naming its build");
      report.build = j["reverify"].text();
      report.runs = static_cast<std::int64_t>(j["runs"].number());
    } else if (!j["fault"].text().empty()) {
      report.faults.push_back(j["fault"].text());
    } else if (j["run"].number() > 0 && j["before"].isObject() && j["after"].isObject()) {
      const Json& a = j["after"];
      VerdictChange c{static_cast<std::int64_t>(j["run"].number()), keptFromJson(j["before"]), {}};
      const KeptVerdict k = keptFromJson(a);
      // Checked before the status becomes a bool, where any other word would pass for rejected.
      if (k.status != "verified" && k.status != "rejected") return bad("a verdict is verified or rejected");
      c.after.verified = k.status == "verified";
      c.after.reason = k.reason;
      c.after.course = k.course;
      c.after.totalSeconds = k.totalSeconds;
      c.after.forfeits = k.forfeits;
      c.after.speedChanged = k.speedChanged;
      c.after.finalDigest = k.finalDigest;
      c.after.live = a["live"].flag();
      c.after.emulatedMs = static_cast<std::int64_t>(a["emulatedMs"].number());
      c.after.verifierVersion = a["verifierVersion"].text();
      c.after.resultJson = a["resultJson"].text();
      report.changes.push_back(std::move(c));
    } else {
      return bad("neither a change of verdict nor a fault");
    }
  }
  if (line == 0) return ReadReport{std::nullopt, "the report is empty"};
  return ReadReport{std::move(report), {}};
}

std::string reportSummary(const ReverifyReport& report) {
  std::string out;
  for (const VerdictChange& c : report.changes) {
    out += "run " + std::to_string(c.runId) + ": " + described(c.before) + "; build " + report.build +
           " would make it " + described(keptOf(c.after)) + "\n";
  }
  for (const std::string& fault : report.faults) out += fault + "\n";
  return out;
}

// The comparison and the update share one write transaction, so a verdict cannot change between
// them, and an exception should leave no half-applied report.
Applied applyReverify(Database& db, const ReverifyReport& report, std::int64_t nowMs) {
  return inWriteTransaction(db, [&] {
    Applied applied;
    for (const VerdictChange& c : report.changes) {
      const auto rows = db.run("SELECT " + std::string(kKeptColumns) + " FROM runs WHERE id = ?", {c.runId});
      if (rows.empty()) {
        applied.left.push_back("run " + std::to_string(c.runId) + " is no longer kept");
        continue;
      }
      // Also makes a second application harmless: the first left the row with the new verdict,
      // which differs from `before`, so the run is listed in `left`.
      if (keptFrom(rows[0], 0) != c.before) {
        applied.left.push_back("run " + std::to_string(c.runId) + " no longer has the verdict the report found");
        continue;
      }
      const Verdict& v = c.after;
      const std::string status = v.verified ? "verified" : "rejected";
      // finished_ms becomes the time of applying, the same for all runs of the report.
      db.run(
          "UPDATE runs SET status = ?, reason = ?, course = ?, total_seconds = ?, forfeits = ?, speed_changed = ?, "
          "live = ?, emulated_ms = ?, final_digest = ?, verifier_version = ?, result_json = ?, finished_ms = ? "
          "WHERE id = ?",
          {status, v.reason, std::int64_t{v.course}, std::int64_t{v.totalSeconds}, std::int64_t{v.forfeits},
           std::int64_t{v.speedChanged}, std::int64_t{v.live}, v.emulatedMs, v.finalDigest, v.verifierVersion,
           v.resultJson, nowMs, c.runId});
      // lease_token holds "reverify " and the build's name here, which tells these verdicts from
      // others in the table.
      db.run("INSERT INTO verdicts (run_id, lease_token, status, written_ms) VALUES (?, ?, ?, ?)",
             {c.runId, "reverify " + report.build, status, nowMs});
      ++applied.changed;
    }
    return applied;
  });
}

std::string runAtIdlePriority() {
  // A 0 means the caller itself, and 19 is the weakest nice value. It stays in force even if the
  // next step fails.
  if (setpriority(PRIO_PROCESS, 0, 19) != 0) return std::string("cannot lower the priority: ") + std::strerror(errno);
  // SCHED_IDLE accepts only a priority of 0, which the empty braces give.
  sched_param none{};
  if (sched_setscheduler(0, SCHED_IDLE, &none) != 0) {
    return std::string("cannot run at idle priority (SCHED_IDLE): ") + std::strerror(errno);
  }
  return "";
}

}  // namespace quib::league
