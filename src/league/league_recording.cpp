/*
 * Checks a recording's text and rewrites it in canonical form. The plain checks of size, zero
 * bytes, header and command words come first; only then does parseScript() read the values, from
 * which the canonical text is built and hashed. The first problem found ends the check with its
 * reason. Comments and spacing are not carried over, so they do not change the SHA-256, but the
 * version does, as it stands in the canonical header.
 */
#include "league/league_recording.h"

#include <algorithm>
#include <vector>

#include "app/script.h"
#include "app/sha256.h"

namespace quib::league {

namespace {

constexpr std::string_view kHeader = "# quibroll ";

// A blank line gives an empty word. The carriage return counts as blank, so a line ending in
// "\r\n" gives the same word as one ending in "\n".
std::string_view firstWord(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !blank(line[end])) ++end;
  return line.substr(start, end - start);
}

// The version is copied into the canonical header as it stands, so it may hold no blank or control
// character that would change that line's shape. At most 32 characters pass, and an empty one does
// not.
bool plainVersion(std::string_view version) {
  if (version.empty() || version.size() > 32) return false;
  return std::all_of(version.begin(), version.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '+' || c == '_';
  });
}

CheckedRecording refused(std::string problem) { return CheckedRecording{std::nullopt, std::move(problem)}; }

}  // namespace

std::string recordingTooLarge() {
  return "the recording is larger than " + std::to_string(kLargestRecording) + " bytes";
}

CheckedRecording checkLeagueRecording(std::string_view text) {
  if (text.size() > kLargestRecording) return refused(recordingTooLarge());
  if (text.find('\0') != std::string_view::npos) return refused("the recording is not text");

  // When the header is the only line, `firstEnd` is the text's size, and the loop below starts
  // past the end and does not run.
  const std::size_t firstEnd = std::min(text.find('\n'), text.size());
  std::string_view header = text.substr(0, firstEnd);
  if (header.ends_with('\r')) header.remove_suffix(1);
  if (!header.starts_with(kHeader)) return refused("line 1: the recording does not begin with \"# quibroll VERSION\"");
  const std::string_view version = header.substr(kHeader.size());
  if (!plainVersion(version)) return refused("line 1: \"" + std::string(version) + "\" is not a version");

  // Every command is one of the three a league course is made of; the
  // script parser then reads their values.
  int line = 1;
  bool writtenBySolver = false;
  for (std::size_t start = firstEnd + 1; start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view whole = text.substr(start, end - start);
    const std::string_view word = firstWord(whole);
    start = end + 1;
    if (word.empty() || word.front() == '#') {
      if (whole.ends_with('\r')) whole.remove_suffix(1);
      // The mark counts only as a whole line, less its carriage return; one such line anywhere
      // after the header is enough.
      writtenBySolver = writtenBySolver || whole == kSolverMark;
      continue;
    }
    if (word != "clock" && word != "at" && word != "key") {
      return refused("line " + std::to_string(line + 1) + ": \"" + std::string(word) +
                     "\" is not allowed in a league recording (only clock, at and key)");
    }
  }

  const ParsedScript parsed = parseScript(text);
  if (parsed.error) return refused("line " + std::to_string(parsed.error->line) + ": " + parsed.error->message);
  const Script& script = *parsed.script;
  // This has to come before the clock is read through the optional below.
  if (!script.clock) return refused("the recording has no clock line");

  LeagueRecording recording;
  recording.version = std::string(version);
  recording.clock = *script.clock;
  recording.canonical = std::string(kHeader) + recording.version + "\n" + clockLine(*script.clock);
  for (const ScriptCommand& command : script.commands) {
    KeyPress key = command.key;
    // The script holds the time and the call beside the key; they are put into the copy before
    // keyLines() writes it.
    key.stamp = command.at;
    key.call = command.call;  // which of the game's calls at that time the key came at
    recording.canonical += keyLines(key);
    ++recording.keys;
  }
  // The hash is taken after the last key. The solver's mark is kept beside the canonical text, so
  // a copy without the mark has the same hash.
  recording.sha256 = sha256Hex(recording.canonical);
  recording.writtenBySolver = writtenBySolver;
  return CheckedRecording{std::move(recording), {}};
}

}  // namespace quib::league
