#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/key_names.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/game.h"

namespace quib {

// The play loop of a searched line never waits for a key: it is steered by
// keys put into the buffer before its frames, and opens no dialog.
class SearchPlatform final : public Platform {
 public:
  void sync(Pc&) override {}
  void waitForKey(Pc&) override { throw std::logic_error("a searched hole waited for a key"); }
  void tone(const Tone&) override {}
};

// A machine of its own on which the solver plays lines. Its folder cannot
// exist: the play loop steered by the turning keys never opens a file, and
// if it ever did, the search would fail loudly instead of touching the
// player's files.
struct SearchMachine {
  SearchPlatform platform;
  Pc pc{platform, PcSettings{0, "/nonexistent/quibroll-search"}};
  Game game{pc};
};

// Puts `key` ('E', 'D', 'S' or 'F') into the keyboard buffer, as if pressed now.
inline void pressTurnKey(Pc& pc, char key) {
  KeyPress press = *keyFromName(std::string(1, key));
  press.stamp = pc.now();
  pc.keyBuffer().push(press);
}

// The mazes whose walls change while they are played.
constexpr bool animated(std::int16_t maze) { return maze == 4 || maze == 5 || maze == 7 || maze == 8 || maze == 12; }

}  // namespace quib
