/*
 * Carries out an operator's two steps: verifying the archive with a given build into a report
 * file, and applying such a report to the boards. takeReverifyFlags first takes the options out of
 * the command line and checks that they go together; reverifyCommand then runs one step. The steps
 * share nothing but the report file, so what the first finds can be read before the second changes
 * a verdict. Both return 0 when done and 1 after saying on stderr what stopped them.
 */
#include "league/reverify_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "league/admission.h"
#include "league/reverify.h"
#include "league/storage.h"
#include "league/usable_cores.h"
#include "league/worker.h"

namespace quib::league {

namespace {

// Nothing if the file cannot be opened. An empty file gives an empty string, which readReportFile
// then refuses as an empty report.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One decimal, rounded: 12.34 gives "12.3".
std::string tenths(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// The build must be found and must pass the reference recordings before the database is opened, so
// a refused build costs no work on the archive.
int reverify(const ReverifyFlags& flags, const LeagueSettings& settings, const ReferenceArchive& archive,
             const std::filesystem::path& scratch) {
  // First, before any thread or verifier is started, which inherit it: the
  // league serving beside it, and every other process, go first.
  if (const std::string why = runAtIdlePriority(); !why.empty()) std::cerr << "quibroll-league: " << why << "\n";
  // At idle priority a verifier may wait long for a core on a busy machine:
  // its CPU seconds stay bounded, its wall time is given room to wait.
  VerifierLimits limits = settings.limits;
  // Only ever raises the limit: 30 seconds become 10 minutes, while 20 minutes stay. The reference
  // recordings below are replayed under the same limits.
  limits.wallTime = std::max<std::chrono::milliseconds>(limits.wallTime, std::chrono::minutes(10));
  const FoundVerifiers found = findVerifiers({flags.build}, settings.sandbox, limits);
  if (!found.error.empty()) {
    std::cerr << "quibroll-league: " << found.error << "\n";
    return 1;
  }
  // Holds a reason for each refusal; empty means the build is admitted.
  const std::vector<std::string> refused = refusedBuilds(found.verifiers, archive, limits, scratch);
  if (!refused.empty()) {
    for (const std::string& why : refused) std::cerr << "quibroll-league: " << why << "\n";
    std::cerr << "Nothing is re-verified: the build must first replay the reference recordings in "
              << archive.folder.string() << " to their final states.\n";
    return 1;
  }
  // One build was asked for, so the first entry is the one. Both names refer into `found`, which
  // must outlive them.
  const auto& [version, build] = *found.verifiers.begin();
  const auto db = openDatabase(settings.database);
  Storage(*db).createSchema();
  // A positive workers setting wins; otherwise the number follows the usable cores.
  const int jobs = settings.workers > 0 ? settings.workers : usableCores();
  // A steady clock, so that setting the system's time during a long run does not spoil the
  // duration.
  const auto start = std::chrono::steady_clock::now();
  const ReverifyReport report = reverifyArchive(*db, version, build, limits, scratch, jobs);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ofstream out(flags.report, std::ios::binary | std::ios::trunc);
  out << reportFile(report);
  // Closed before the check because the stream buffers: a full disk may show only when the last
  // bytes are flushed.
  out.close();
  if (!out) {
    std::cerr << "quibroll-league: cannot write the report " << flags.report.string() << "\n";
    return 1;
  }
  std::cout << reportSummary(report) << "quibroll-league: " << report.runs << " runs verified again with build "
            << version << " in " << tenths(seconds) << " s with " << jobs << " verifiers: " << report.changes.size()
            << " verdicts would change, " << report.faults.size()
            << " runs could not be verified; the boards are as they were. The report is " << flags.report.string()
            << " (--apply-reverify " << flags.report.string() << " to apply it).\n";
  // Changes and faults are findings, not failures: the status is 0 however many there are.
  return 0;
}

// Starts no verifier: the new verdicts come from the report alone, which is parsed to its end
// before the database is opened.
int apply(const ReverifyFlags& flags, const LeagueSettings& settings) {
  const auto text = readWhole(flags.apply);
  if (!text) {
    std::cerr << "quibroll-league: cannot read the report " << flags.apply.string() << "\n";
    return 1;
  }
  const ReadReport read = readReportFile(*text);
  if (!read.report) {
    std::cerr << "quibroll-league: " << flags.apply.string() << ": " << read.problem << "\n";
    return 1;
  }
  const auto db = openDatabase(settings.database);
  Storage(*db).createSchema();
  const Applied applied = applyReverify(*db, *read.report, nowMs());
  for (const std::string& why : applied.left) std::cout << "quibroll-league: left as it is: " << why << "\n";
  std::cout << "quibroll-league: " << applied.changed << " verdicts changed to those of build " << read.report->build
            << "\n";
  // Runs left as they were do not make this a failure; they are only named above.
  return 0;
}

}  // namespace

// Arguments it does not know stay in their order for the league's own parsing. Mistakes are not
// printed but put in `error`, which the caller must look at before acting on the flags.
ReverifyFlags takeReverifyFlags(std::vector<std::string_view>& arguments) {
  ReverifyFlags flags;
  std::vector<std::string_view> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    // Points at the field the option fills, or is null when the argument is not one of these
    // three.
    std::filesystem::path* into = a == "--reverify"         ? &flags.build
                                  : a == "--report"         ? &flags.report
                                  : a == "--apply-reverify" ? &flags.apply
                                                            : nullptr;
    if (!into) {
      rest.push_back(a);
    } else if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
      flags.error = std::string(a) + (a == "--reverify" ? " needs a program" : " needs a file");
    } else {
      *into = std::string(arguments[++i]);
    }
  }
  // Each check runs only if no error is set, so the first mistake in combining is the one told.
  // What passes is --reverify with --report, --apply-reverify alone, or none of them.
  if (flags.error.empty() && !flags.build.empty() && flags.report.empty())
    flags.error = "--reverify needs --report FILE to write what it finds";
  if (flags.error.empty() && !flags.build.empty() && !flags.apply.empty())
    flags.error = "--reverify and --apply-reverify are two steps: one at a time";
  if (flags.error.empty() && !flags.report.empty() && flags.build.empty())
    flags.error = "--report goes with --reverify";
  arguments = std::move(rest);
  return flags;
}

std::string reverifyUsage() {
  return "  --reverify PROGRAM --report FILE\n"
         "                          verify every run again with the build PROGRAM (admitted first),\n"
         "                          at idle priority, --workers at once, and write to FILE the runs\n"
         "                          whose verdict it would change; the boards are left as they are\n"
         "  --apply-reverify FILE   make the verdicts of such a report those of the boards (a run\n"
         "                          verified otherwise since is left as it is)\n";
}

// To be called only when flags.wanted() holds and flags.error is empty: an empty build is taken to
// mean apply, even if no report was named. The archive and scratch folder serve re-verifying only.
int reverifyCommand(const ReverifyFlags& flags, const LeagueSettings& settings, const ReferenceArchive& archive,
                    const std::filesystem::path& scratch) {
  return flags.build.empty() ? apply(flags, settings) : reverify(flags, settings, archive, scratch);
}

}  // namespace quib::league
