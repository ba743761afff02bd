#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/pc.h"
#include "host/platform.h"

namespace quib::testing {

// A platform for tests: keys are queued by the test with the emulated time at
// which they arrive; tones are recorded. A key wait with nothing queued ends
// the run, as a headless script that has run out would. A test may look at
// the machine at every waiting point (onSync) and whenever the game waits for
// a key that has not come yet (onKeyWait): what a player sees at a prompt.
class TestPlatform : public Platform {
 public:
  struct QueuedKey {
    KeyPress key;
    Nanos at;
  };

  void sync(Pc& pc) override;
  void waitForKey(Pc& pc) override;
  void tone(const Tone& t) override { tones.push_back(t); }

  // Press a key at emulated time `at` (0: as soon as the game next looks).
  void press(std::uint8_t code, std::uint8_t scan, Nanos at = 0) { queued.push_back({KeyPress{code, scan, 0}, at}); }
  void press(char c, Nanos at = 0) { press(static_cast<std::uint8_t>(c), 0, at); }
  void pressAll(const std::string& keys) {
    for (char c : keys) press(c);
  }

  struct RunOut {};  // thrown when the game waits for a key and none is left

  std::deque<QueuedKey> queued;
  std::vector<Tone> tones;
  long syncs = 0;
  std::function<void(Pc&)> onSync;
  std::function<void(Pc&)> onKeyWait;

 private:
  void deliverDue(Pc& pc);
};

// An emulated PC on a TestPlatform, its data files in a fresh temporary
// directory that goes again with the machine.
struct TestMachine {
  explicit TestMachine(Nanos startOfDay = 12 * 3600 * kSecond);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // A new, empty directory of this test program's own.
  static std::filesystem::path freshDirectory();

  TestPlatform platform;
  std::filesystem::path directory;
  Pc pc;
};

}  // namespace quib::testing
