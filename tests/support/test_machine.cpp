#include "support/test_machine.h"

#include <unistd.h>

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

std::filesystem::path TestMachine::freshDirectory() {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("quibroll-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace quib::testing
