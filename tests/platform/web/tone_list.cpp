// The browser tests' reference for the sound: a script run headless, as the
// native runner runs it, and every tone the game asked for on one line each,
// "hertz start length" (emulated nanoseconds).
#include <cstdio>
#include <exception>

#include "app/command_line.h"
#include "app/script.h"
#include "flow/quibroll.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "platform/headless/headless_platform.h"

int main(int argc, char** argv) {
  using namespace quib;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quibroll_tone_list SCRIPT DATA_DIR\n");
    return 2;
  }
  ParsedScript read = readScript(argv[1]);
  if (read.error) {
    std::fprintf(stderr, "%s\n", scriptErrorText(argv[1], *read.error).c_str());
    return 2;
  }
  const Nanos startOfDay = read.script->clock.value_or(kHeadlessStartOfDay);
  HeadlessPlatform platform(std::move(*read.script));
  Pc pc(platform, PcSettings{startOfDay, argv[2]});
  int status = 0;
  try {
    runQuibRoll(pc);
  } catch (const RunEnded& end) {
    status = end.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  for (const Tone& tone : platform.tones()) {
    std::printf("%d %lld %lld\n", tone.hertz, static_cast<long long>(tone.start), static_cast<long long>(tone.length));
  }
  return status;
}
