#pragma once

#include <filesystem>
#include <optional>

#include "app/practice_hole.h"
#include "platform/sdl/sdl_platform.h"

namespace quib {

class PracticeKeys;
class PracticeSession;

// --practice in a window: the hole on a PC of its own, whose files are
// copies of those in `dataFolder` (which is only read), played again and
// again with the practice's keys (PracticeKeys). The window's title tells
// where the attempt stands. With `recordTo`, the line of play that stands
// when the window closes is written there as a practice recording. Returns
// when the window is closed or the game quit.
void practiseInWindow(const PracticeHole& hole, WindowOptions window, const std::filesystem::path& dataFolder,
                      const std::optional<std::filesystem::path>& recordTo);

// The practice's loop in `window`, whose options hand the practice's keys
// to `keys`: frames played, gone back, kept and taken back as the keys ask.
// Returns the hole to practise next when the keys ask for another (Home:
// the next maze, End: the next start key), none when the game was quit.
std::optional<PracticeHole> practise(SdlPlatform& window, PracticeSession& session, PracticeKeys& keys);

}  // namespace quib
