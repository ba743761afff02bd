#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/course_watch.h"
#include "race/splits_folder.h"
#include "race/splits_table.h"

namespace quib {

// --splits: one line a hole on `out` as each hole ends (splitLine's form),
// measured against the player's bests. With a folder the bests are read from
// its splits file and each hole's are kept there at once; without one they
// start empty and live in memory only. A splits file that cannot be read or
// written is said once on the standard error, and the splits go on in memory:
// the game never notices. Without `out` the lines are only kept.
class HoleSplits {
 public:
  HoleSplits(std::FILE* out, std::optional<SplitsFolder> folder);

  // For CourseWatch::Events::holeEnded.
  void holeEnded(const CourseRecord& course);

  const SplitsTable& bests() const { return bests_; }
  // The line of the hole that ended last; empty before the first.
  const std::string& lastLine() const { return lastLine_; }

 private:
  void giveUpTheFile(const char* why);

  std::FILE* out_;
  std::optional<SplitsFolder> folder_;
  SplitsTable bests_;
  std::string lastLine_;
};

}  // namespace quib
