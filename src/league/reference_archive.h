#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quib::league {

// One reference recording and the final state every accepted build must
// replay it to, as `quibroll --verify FILE --json` reports it.
struct ReferenceRecording {
  std::string name;       // the file, in the archive's folder
  std::string recording;  // its bytes
  std::string result;     // "finished", ...
  int course = 0;         // 6 or 12 holes
  std::string total;      // "0:28:27"
  std::string finalDigest;
};

// The archive of reference recordings: a folder holding the recordings and
// `final-states`, a line each: the file's name, the result, the course
// length, the total and the SHA-256 of the final state. An archive that
// cannot be read whole is no archive: `problem` says why.
struct ReferenceArchive {
  std::filesystem::path folder;
  std::vector<ReferenceRecording> recordings;
  std::string problem;
};

ReferenceArchive readReferenceArchive(const std::filesystem::path& folder);

}  // namespace quib::league
