/*
 * Passes the playback's status line from C++ to the page's script, which copies the text out
 * during the call.
 */
#include "platform/web/web_playback.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, quibroll_show_playback, (const char* status, double framesRun, int held), {
  QuibRollWatch.show(UTF8ToString(status), framesRun, held !== 0);
});
// clang-format on

namespace quib::page {

void showPlayback(const std::string& status, std::int64_t framesRun, bool held) {
  // As a double, the script's own number type, the count stays exact up to 2^53.
  quibroll_show_playback(status.c_str(), static_cast<double>(framesRun), held ? 1 : 0);
}

}  // namespace quib::page
