// The game in a browser tab. The page hands over its address's choices as a
// command line (--clock, --script for a loaded recording, --data-dir for the
// folder kept in IndexedDB, --record for the session's own recording), and
// learns here how the run ended.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/script.h"
#include "flow/quibroll.h"
#include "host/data_files.h"
#include "host/errors.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "platform/web/web_folder_turns.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"

namespace {

using namespace quib;

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int play(const CommandLine& options) {
  std::optional<Script> script;
  if (options.script) {
    ParsedScript read = readScript(*options.script);
    if (read.error) throw FatalError(scriptErrorText(*options.script, *read.error));
    script = std::move(read.script);
  }
  const Nanos startOfDay = chosenStartOfDay(options, script).value_or(page::timeOfDay());
  WebPlatform platform(PageOptions{startOfDay, options.record, std::move(script)});
  // Other tabs keep the same folder: the best-scores table is brought up to
  // date in turns, each tab reading the table that the last one saved.
  WebFolderTurns turns;
  Pc pc(platform, PcSettings{startOfDay, options.dataDirectory.value_or(".")});
  pc.files().takeTurnsWith(&turns);
  runQuibRoll(pc);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  try {
    if (parsed.error) throw FatalError("quibroll: " + *parsed.error);
    const int status = play(*parsed.options);
    page::showEnd("");
    return status;
  } catch (const RunEnded& end) {
    page::showEnd(end.message);
    return end.status;
  } catch (const FatalError& error) {
    page::showEnd(oneLine(error.what()));
    return 1;
  } catch (const std::exception& error) {
    page::showEnd(oneLine(std::string("quibroll: ") + error.what()));
    return 1;
  }
}
