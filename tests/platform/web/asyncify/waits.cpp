// A small program for tools/asyncify-only.mjs: waits reached through a
// virtual call, a std::function, a call under a landing pad and an
// EM_ASYNC_JS function, beside
// calls through pointers that cannot wait. It prints what it did, so that
// a run shows the waits came back.
#include <emscripten.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

struct Waiter {
  virtual ~Waiter() = default;
  virtual void wait(int milliseconds) = 0;
};

struct Sleeper final : Waiter {
  void wait(int milliseconds) override {
    emscripten_sleep(milliseconds);
    ++waits;
  }
  int waits = 0;
};

int total = 0;

// A wait of JavaScript's own: its import is __asyncjs__waitForTimer.
// clang-format off
EM_ASYNC_JS(void, waitForTimer, (int milliseconds), {
  await new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
});
// clang-format on

__attribute__((noinline)) void waitThroughJavaScript() {
  waitForTimer(1);
  total += 100;
}

__attribute__((noinline)) void addToTotal(int n) { total += n; }

// Calls through a pointer of a type no function that waits has.
__attribute__((noinline)) void countThroughPointer(void (*add)(int), int n) {
  for (int i = 0; i < n; ++i) add(i);
}

__attribute__((noinline)) void waitThroughVirtual(Waiter& waiter) { waiter.wait(1); }

__attribute__((noinline)) void waitThroughFunction(const std::function<void()>& wait) { wait(); }

__attribute__((noinline)) void failIfOdd(int n) {
  if (n % 2 != 0) throw std::runtime_error("odd: " + std::to_string(n));
}

// A call under a landing pad (the string's destructor) that cannot wait.
__attribute__((noinline)) int checkUnderPad(int n) {
  const std::string label = "check " + std::to_string(n);
  failIfOdd(n);
  return static_cast<int>(label.size());
}

// A wait under a landing pad.
__attribute__((noinline)) void waitUnderPad(Waiter& waiter) {
  const std::string label = "wait " + std::to_string(total);
  waitThroughVirtual(waiter);
  failIfOdd(static_cast<int>(label.size()) - 6);
}

int main() {
  Sleeper sleeper;
  countThroughPointer(addToTotal, 4);
  waitThroughVirtual(sleeper);
  waitThroughFunction([&sleeper] { sleeper.wait(2); });
  waitThroughJavaScript();
  try {
    waitUnderPad(sleeper);
    checkUnderPad(3);
  } catch (const std::exception& error) {
    std::printf("caught %s\n", error.what());
  }
  std::printf("waited %d times, total %d\n", sleeper.waits, total);
  return 0;
}
