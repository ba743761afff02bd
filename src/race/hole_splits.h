#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/course_watch.h"
#include "race/splits_folder.h"
#include "race/splits_table.h"

namespace quib {

// --splits: one line a hole on `out` as each hole ends (splitLine's form),
// measured against the player's bests. With a folder the bests are read from
// its splits file and each hole's are kept there at once; without one they
// start empty and live in memory only. A splits file that cannot be read or
// written is said once on the standard error, and the splits go on in memory:
// the game never notices.
class HoleSplits {
 public:
  HoleSplits(std::FILE* out, std::optional<SplitsFolder> folder);

  // For CourseWatch::Events::holeEnded.
  void holeEnded(const CourseRecord& course);

  const SplitsTable& bests() const { return bests_; }

 private:
  void giveUpTheFile(const char* why);

  std::FILE* out_;
  std::optional<SplitsFolder> folder_;
  SplitsTable bests_;
};

}  // namespace quib
