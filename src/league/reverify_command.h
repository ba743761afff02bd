#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_settings.h"
#include "league/reference_archive.h"

namespace quib::league {

// quibroll-league --reverify PROGRAM --report FILE: verifies the whole
// archive again with a build, at idle priority, and writes the runs whose
// verdict it would change to FILE; the boards are left as they are.
// quibroll-league --apply-reverify FILE: an operator's word that those
// verdicts stand.
struct ReverifyFlags {
  std::filesystem::path build;
  std::filesystem::path report;
  std::filesystem::path apply;
  std::string error;
  bool wanted() const { return !build.empty() || !apply.empty(); }
};

// Takes those options out of the arguments, leaving the league's own.
ReverifyFlags takeReverifyFlags(std::vector<std::string_view>& arguments);
std::string reverifyUsage();

// Runs the one asked for; the program's exit status.
int reverifyCommand(const ReverifyFlags& flags, const LeagueSettings& settings, const ReferenceArchive& archive,
                    const std::filesystem::path& scratch);

}  // namespace quib::league
