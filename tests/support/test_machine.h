#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/pc.h"
#include "host/platform.h"

namespace quib::testing {

// A platform for tests: keys are queued by the test with the emulated time at
// which they arrive; tones are recorded. A key wait with nothing queued ends
// the run, as a headless script that has run out would.
class TestPlatform : public Platform {
 public:
  struct QueuedKey {
    KeyPress key;
    Nanos at;
  };

  void sync(Pc& pc) override {
    ++syncs;
    deliverDue(pc);
  }
  void waitForKey(Pc& pc) override {
    if (queued.empty()) throw RunOut{};
    pc.advanceTo(queued.front().at);
    deliverDue(pc);
  }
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

 private:
  void deliverDue(Pc& pc) {
    while (!queued.empty() && queued.front().at <= pc.now()) {
      KeyPress k = queued.front().key;
      k.stamp = pc.now();
      pc.keyBuffer().push(k);
      queued.pop_front();
    }
  }
};

// An emulated PC on a TestPlatform, its data files in a fresh temporary directory.
struct TestMachine {
  explicit TestMachine(Nanos startOfDay = 12 * 3600 * kSecond)
      : directory(freshDirectory()), pc(platform, PcSettings{startOfDay, directory}) {}
  ~TestMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  static std::filesystem::path freshDirectory() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("quibroll-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  TestPlatform platform;
  std::filesystem::path directory;
  Pc pc;
};

}  // namespace quib::testing
