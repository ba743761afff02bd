#include "support/test_machine.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "host/pc_settings.h"

namespace quib::testing {

void TestPlatform::sync(Pc& pc) {
  ++syncs;
  if (onSync) onSync(pc);
  deliverDue(pc);
}

void TestPlatform::waitForKey(Pc& pc) {
  if (onKeyWait) onKeyWait(pc);
  if (queued.empty()) throw RunOut{};
  pc.advanceTo(queued.front().at);
  deliverDue(pc);
}

void TestPlatform::deliverDue(Pc& pc) {
  while (!queued.empty() && queued.front().at <= pc.now()) {
    KeyPress k = queued.front().key;
    k.stamp = pc.now();
    pc.keyBuffer().push(k);
    queued.pop_front();
  }
}

TestMachine::TestMachine(Nanos startOfDay)
    : directory(freshDirectory()), pc(platform, PcSettings{startOfDay, directory}) {}

TestMachine::~TestMachine() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

// Made by mkdtemp, so that test programs running side by side never share
// one (under node every program has the same process id).
std::filesystem::path TestMachine::freshDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quibroll-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder in " + pattern);
  return pattern;
}

}  // namespace quib::testing
