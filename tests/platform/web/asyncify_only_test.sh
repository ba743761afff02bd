#!/usr/bin/env bash
# tools/asyncify-only.mjs on a small program (tests/platform/web/asyncify):
# the list holds what may wait, by a virtual call, a std::function and a call
# under a landing pad or EM_ASYNC_JS, and leaves out calls through pointers
# that cannot; the
# program linked with the list waits and comes back under node; and the check
# fails when a function that may wait is left out of the list. Skipped
# (status 77) without emscripten, except in CI.
set -euo pipefail
source_dir="$1"
work="$2"
if ! command -v em++ >/dev/null; then
  if [[ -n "${CI:-}" ]]; then
    echo "emscripten is missing: bash tools/install-deps.sh installs it" >&2
    exit 1
  fi
  echo "skipped: emscripten is missing"
  exit 77
fi
export NODE_PATH=/usr/share/nodejs
tool="$source_dir/tools/asyncify-only.mjs"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
flags=(-std=c++20 -O1 -flto -fexceptions -sASYNCIFY --profiling-funcs)
em++ "${flags[@]}" -Wl,--save-temps "$source_dir/tests/platform/web/asyncify/waits.cpp" -o calls.js
llvm-dis-14 calls.wasm.0.5.precodegen.bc -o ir.ll
node "$tool" calls.wasm ir.ll only.txt

fail() {
  echo "$1" >&2
  exit 1
}
for name in 'main' 'Sleeper::wait(int)' 'waitThroughVirtual(Waiter&)' 'waitUnderPad(Waiter&)' \
  'waitThroughFunction(std::__2::function<void ()> const&)' 'waitThroughJavaScript()'; do
  grep -qxF "$name" only.txt || fail "the list leaves out $name, which may wait"
done
for name in 'countThroughPointer(void (*)(int), int)' 'addToTotal(int)' 'checkUnderPad(int)' 'failIfOdd(int)'; do
  if grep -qxF "$name" only.txt; then fail "the list holds $name, which cannot wait"; fi
done

em++ "${flags[@]}" -sASYNCIFY_ONLY=@only.txt "$source_dir/tests/platform/web/asyncify/waits.cpp" -o page.js
node "$tool" --check page.wasm ir.ll
ran=$(node --no-experimental-fetch page.js)
[[ "$ran" == $'caught odd: 3\nwaited 3 times, total 106' ]] || fail "the program ran otherwise: $ran"

grep -vxF 'waitThroughVirtual(Waiter&)' only.txt >short.txt
em++ "${flags[@]}" -sASYNCIFY_ONLY=@short.txt "$source_dir/tests/platform/web/asyncify/waits.cpp" -o short.js
if node "$tool" --check short.wasm ir.ll 2>check.txt; then fail "the check passed a page that leaves out a wait"; fi
grep -qF 'not instrumented but may wait: waitThroughVirtual(Waiter&)' check.txt || fail "the check said: $(cat check.txt)"
echo "tools/asyncify-only.mjs: the list, the run and the check are as they should be"
