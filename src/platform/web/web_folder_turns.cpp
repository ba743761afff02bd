#include "platform/web/web_folder_turns.h"

#include <emscripten.h>

// The game waits in these while the page waits for the lock and for IndexedDB.
// clang-format off
EM_ASYNC_JS(void, quibroll_take_turn, (const char* folder, const char* reread), {
  await QuibRollFolder.take(UTF8ToString(folder), UTF8ToString(reread));
});
EM_ASYNC_JS(void, quibroll_give_turn, (const char* folder), { await QuibRollFolder.give(UTF8ToString(folder)); });
// clang-format on

namespace quib {

void WebFolderTurns::take(const std::string& folder, const std::string& reread) {
  quibroll_take_turn(folder.c_str(), reread.c_str());
}

void WebFolderTurns::give(const std::string& folder) { quibroll_give_turn(folder.c_str()); }

}  // namespace quib
