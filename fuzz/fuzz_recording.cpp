// Arbitrary bytes as a recording handed to --verify. What must hold: the
// verdict is one of the three with its exit status; a file that is not a
// recording says so with a reason, any other one replays without a crash
// within the emulated time it is allowed; the JSON is one line of printable
// text; shots and dumps are refused, never carried out, and nothing is left
// in the scratch folders' parent; the recording's digest is that of its bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/sha256.h"
#include "app/verification.h"

namespace {

using namespace quib;
namespace fs = std::filesystem;

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_recording: %s\n", what.c_str());
  std::abort();
}

// The scratch folders go into a folder of the run's own, which must stay empty.
const fs::path& scratchParent() {
  static const fs::path parent = [] {
    fs::path p = fs::temp_directory_path() / ("quibroll-fuzz-recording-" + std::to_string(::getpid()));
    fs::create_directories(p);
    ::setenv("TMPDIR", p.c_str(), 1);
    return p;
  }();
  return parent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& parent = scratchParent();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VerifyLimits limits;
  limits.longestEmulated = 30 * 60 * kSecond;  // half an hour keeps each input brief
  const Verification v = verifyRecording(text, limits);
  const int status = verificationExitStatus(v);
  if ((v.result == Verification::Result::Finished) != (status == 0)) broken("finished without status 0");
  if ((v.result == Verification::Result::Invalid) != (status == 2)) broken("invalid without status 2");
  if ((v.result == Verification::Result::Finished) == !v.reason.empty()) broken("a reason with a finished course");
  if (v.emulated > limits.longestEmulated + kSecond) broken("the replay went past its limit of emulated time");
  if (v.recordingDigest != sha256Hex(text)) broken("the recording's digest is not that of its bytes");
  if (v.course.finished && static_cast<int>(v.course.holes.size()) != v.course.length) {
    broken("a finished course without all its holes");
  }
  const std::string json = verificationJson(v);
  for (const char c : json) {
    if (c < 0x20 || c > 0x7e) broken("the JSON holds a byte that is not printable: " + json);
  }
  if (!fs::is_empty(parent)) broken("the replay left something in the scratch folders' parent");
  return 0;
}
