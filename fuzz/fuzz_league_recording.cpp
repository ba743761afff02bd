// Arbitrary bytes as a recording sent to the league, and as a verifier's
// answer. What must hold: a recording is taken or refused with a reason,
// never both; one taken has a canonical form that is taken again as itself
// with the same digest, its header's version and its clock; a verifier's
// answer is read or refused without a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "league/json.h"
#include "league/league_recording.h"

namespace {

using namespace quib::league;

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_league_recording: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CheckedRecording checked = checkLeagueRecording(text);
  if (checked.recording.has_value() == !checked.problem.empty()) broken("a recording and a reason, or neither");
  if (checked.recording) {
    const LeagueRecording& r = *checked.recording;
    const CheckedRecording again = checkLeagueRecording(r.canonical);
    if (!again.recording) broken("the canonical form is refused: " + again.problem);
    if (again.recording->canonical != r.canonical) broken("the canonical form is not its own canonical form");
    if (again.recording->sha256 != r.sha256) broken("one canonical form, two digests");
    if (again.recording->version != r.version || again.recording->clock != r.clock) broken("header or clock changed");
    if (again.recording->keys != r.keys) broken("keys lost or added");
  }
  if (const auto json = parseJson(text)) {
    // Whatever was read can be walked.
    for (const Json& item : json->items()) (void)item.text();
    (void)(*json)["result"].text();
  }
  return 0;
}
