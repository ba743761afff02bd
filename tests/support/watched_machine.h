#pragma once

#include <filesystem>
#include <functional>

#include "host/pc.h"
#include "support/test_machine.h"

namespace quib::testing {

// A TestPlatform that lets a test look at the screen whenever the game
// waits for a key that has not come yet: what a player sees at a prompt.
class WatchingPlatform : public TestPlatform {
 public:
  void waitForKey(Pc& pc) override {
    if (onKeyWait) onKeyWait(pc);
    TestPlatform::waitForKey(pc);
  }

  std::function<void(const Pc&)> onKeyWait;
};

// TestMachine on a WatchingPlatform.
struct WatchedMachine {
  explicit WatchedMachine(Nanos startOfDay = 12 * 3600 * kSecond)
      : directory(TestMachine::freshDirectory()), pc(platform, PcSettings{startOfDay, directory}) {}
  ~WatchedMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  WatchingPlatform platform;
  std::filesystem::path directory;
  Pc pc;
};

}  // namespace quib::testing
