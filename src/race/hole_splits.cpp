/*
 * Measures each ended hole against the bests so far and prints the result, keeping the bests in
 * the splits folder while that works and in bests_ throughout.
 */
#include "race/hole_splits.h"

#include <string>

#include "host/errors.h"

namespace quib {

HoleSplits::HoleSplits(std::FILE* out, std::optional<SplitsFolder> folder) : out_(out), folder_(std::move(folder)) {
  if (!folder_) return;
  try {
    bests_ = folder_->read();
  } catch (const FatalError& error) {
    giveUpTheFile(error.what());
  }
}

void HoleSplits::holeEnded(const CourseRecord& course) {
  const SplitsTable gained = bestsOf(course);
  SplitsTable before = bests_;
  if (folder_) {
    try {
      // Another game on the folder may have kept bests of its own meanwhile.
      before = folder_->takeIn(gained);
    } catch (const FatalError& error) {
      giveUpTheFile(error.what());
    }
  }
  // Made before `gained` joins bests_, so that without a folder the hole is not measured against
  // itself.
  lastLine_ = splitLine(before, course);
  if (out_ != nullptr) {
    std::fputs((lastLine_ + "\n").c_str(), out_);
    std::fflush(out_);
  }
  bests_ = before;
  takeIn(bests_, gained);
}

void HoleSplits::giveUpTheFile(const char* why) {
  std::fprintf(stderr, "quibroll: the splits are kept in memory only: %s\n", why);
  // With folder_ empty, later holes skip the file.
  folder_.reset();
}

}  // namespace quib
