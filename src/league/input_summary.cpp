/*
 * Counts a recording's key commands in script order, with the least spacing between them, and
 * writes the result as one JSON object.
 */
#include "league/input_summary.h"

#include <algorithm>
#include <cstdio>

#include "app/script.h"
#include "host/time.h"

namespace quib::league {

InputSummary summarizeInput(const std::string& recording) {
  InputSummary summary;
  const ParsedScript parsed = parseScript(recording);
  // Text that does not parse gives a summary of zeros and no gap, the same as a recording without
  // keys.
  if (!parsed.script) return summary;
  std::optional<Nanos> last;
  for (const ScriptCommand& command : parsed.script->commands) {
    if (command.kind != ScriptCommand::Kind::Key) continue;
    ++summary.keys;
    // Keys at 5, 9 and 10 ms: the first sets no gap, the second seeds it with 4, the third lowers
    // it to 1.
    if (last) summary.shortestGap = std::min(summary.shortestGap.value_or(command.at - *last), command.at - *last);
    last = command.at;
    if (command.at > 0 && tickBoundary(tickIndex(command.at)) == command.at) ++summary.atTickStarts;
    if (command.call > 0) ++summary.onNumberedCalls;
  }
  return summary;
}

std::string inputSummaryJson(const InputSummary& s) {
  std::string gap = "null";
  if (s.shortestGap) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(*s.shortestGap) / 1e6);
    gap = text;
  }
  return "{\"keys\":" + std::to_string(s.keys) + ",\"shortestGapMs\":" + gap +
         ",\"keysAtTickStarts\":" + std::to_string(s.atTickStarts) +
         ",\"keysOnNumberedCalls\":" + std::to_string(s.onNumberedCalls) + "}";
}

}  // namespace quib::league
