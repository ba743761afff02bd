// Arbitrary text as a headless script. What must hold: the parser gives a
// script or an error of one line with its line number, never both; the
// commands of a script are in order of time within its bounds, none after
// the time the script ends at (where a resumption takes it up); every key it
// names goes through a recording and back unchanged; a clock that parses
// comes back the same from a recording's clock line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script.h"

namespace {

using namespace quib;

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_script: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = parseScript(text);
  if (parsed.script.has_value() == parsed.error.has_value()) broken("a script and an error, or neither");
  if (parsed.error) {
    const ScriptError& e = *parsed.error;
    if (e.line < 1 || e.message.empty() || e.message.find('\n') != std::string::npos) {
      broken("a malformed error: line " + std::to_string(e.line) + ": " + e.message);
    }
    return 0;
  }
  const Script& script = *parsed.script;
  Nanos last = 0;
  for (const ScriptCommand& c : script.commands) {
    if (c.at < last || c.at > 1'000'000'000 * kSecond) broken("a command out of order or out of bounds");
    last = c.at;
    if (c.at > script.end) broken("a command after the time the script ends at");
    if (c.kind != ScriptCommand::Kind::Key) continue;
    KeyPress key = c.key;
    key.stamp = c.at;
    const std::string lines = keyLines(key);
    if (lines.empty()) broken("a key the script names has no name in a recording");
    const ParsedScript again = parseScript(lines);
    if (!again.script || again.script->commands.size() != 1) broken("a recorded key does not parse: " + lines);
    const ScriptCommand& back = again.script->commands.front();
    if (back.key.code != key.code || back.key.scan != key.scan || back.at != key.stamp) {
      broken("a recorded key comes back changed: " + lines);
    }
  }
  if (script.end < 0 || script.end > 1'000'000'000 * kSecond) broken("the script ends out of bounds");
  if (script.clock) {
    const ParsedScript again = parseScript(clockLine(*script.clock));
    if (!again.script || again.script->clock != script.clock) broken("a clock comes back changed");
  }
  return 0;
}
