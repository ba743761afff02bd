#!/usr/bin/env bash
# The reliability checks: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzz target (libFuzzer, clang) for a bounded
# time, and the monkey soak under the sanitizers. Any sanitizer report, fuzzer
# finding or broken soak check fails the run.
#
#   bash tools/reliability.sh [--fuzz-seconds N] [--soak-seconds N] [--soak-hours H] [--report]
#
# With --report the figures it measured replace the table in
# docs/reliability.md.
#
# CI runs it with the defaults: a minute per fuzz target (as many side by
# side as this process has CPUs) and a soak of a minute. The full soak is
#   bash tools/reliability.sh --soak-hours 100 --soak-seconds 0
# (no time limit: it runs until the monkey has played 100 emulated hours).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/cpus.sh

fuzz_seconds=60
soak_seconds=60
soak_hours=100
report=0
while (($#)); do
  case "$1" in
    --report) report=1; shift ;;
    --fuzz-seconds) fuzz_seconds="$2"; shift 2 ;;
    --soak-seconds) soak_seconds="$2"; shift 2 ;;
    --soak-hours) soak_hours="$2"; shift 2 ;;
    *) echo "usage: bash tools/reliability.sh [--fuzz-seconds N] [--soak-seconds N] [--soak-hours H] [--report]" >&2
       exit 2 ;;
  esac
done

# A sanitizer report ends the program that made it, with its stack.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:-strict_string_checks=1:detect_stack_use_after_return=1}"

echo "== the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan
# The GL driver that SDL loads for a window and unloads again leaves leaks
# whose frames name no module, so they cannot be told from the game's: the
# window's tests (ctest label window) run without the leak check, every other
# check on. The window's pacing (label pacing) is a measurement, and
# play_script_game_only builds a game of its own without the sanitizers:
# neither has anything to show a sanitizer, and tools/test.sh runs the latter.
logs=build/reliability
mkdir -p "$logs"
rm -f "$logs"/*.xml
ctest --preset asan -LE "window|pacing" -E "^play_script_game_only$" --output-junit "$PWD/$logs/asan.xml" | tee "$logs/asan.log"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --preset asan -L window -LE pacing --output-junit "$PWD/$logs/asan-window.xml" | tee "$logs/asan-window.log"
# How many tests a run's JUnit file says passed (a skipped one does not count).
passed() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as tree
cases = tree.parse(sys.argv[1]).getroot().iter("testcase")
print(sum(1 for case in cases if case.get("status") == "run" and case.find("failure") is None))
PY
}
suite_count=$(passed "$logs/asan.xml")
window_count=$(passed "$logs/asan-window.xml")
# The fault matrix, interrupted writes, program faults and shutdown: the
# tests of label reliability.
fault_count=$(ctest --preset asan -L reliability --show-only=json-v1 |
  python3 -c 'import json, sys; print(len(json.load(sys.stdin)["tests"]))')

echo "== fuzzing, ${fuzz_seconds} s per target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzz_dir=build/fuzz
targets=(data_files script game recording)
# The league's target is there when the league's libraries are.
if [[ -x "$fuzz_dir/fuzz/fuzz_league_recording" ]]; then targets+=(league_recording); fi
# The targets run side by side, as many at once as there are CPUs, so that
# each has a core of its own for its minute.
failed=0
fuzz_figures=()
fuzz_one() {
  local target=$1
  mkdir -p "$fuzz_dir/corpus-$target" "$fuzz_dir/findings"
  # New inputs go to the build's own corpus; the committed seeds are only read.
  # The target becomes this job (exec), so that its process number names the
  # scratch folders it keeps until it ends.
  exec "$fuzz_dir/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=60 -rss_limit_mb=2048 -max_len=1024 \
    -print_final_stats=1 -artifact_prefix="$fuzz_dir/findings/$target-" \
    "$fuzz_dir/corpus-$target" "fuzz/corpus/$target" >"$fuzz_dir/fuzz_$target.log" 2>&1
}
for ((first = 0; first < ${#targets[@]}; first += cpus)); do
  pids=()
  for ((i = first; i < first + cpus && i < ${#targets[@]}; ++i)); do
    fuzz_one "${targets[$i]}" &
    pids[$i]=$!
  done
  for i in "${!pids[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    # A target stopped at its time leaves its scratch folder behind.
    rm -rf "/dev/shm/quibroll-fuzz-"*"-${pids[$i]}" "${TMPDIR:-/tmp}/quibroll-fuzz-"*"-${pids[$i]}"
    if ((status == 0)); then
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_dir/fuzz_$target.log" | grep -o '[0-9]*$')
      cover=$(grep -o 'cov: [0-9]*' "$fuzz_dir/fuzz_$target.log" | tail -1 | grep -o '[0-9]*')
      echo "fuzz_$target: no finding in ${runs:-?} inputs (${fuzz_seconds} s, coverage ${cover:-?} edges)"
      fuzz_figures[$i]="${runs:-?} inputs in ${fuzz_seconds} s, ${cover:-?} edges covered"
    else
      failed=1
      echo "fuzz_$target: FOUND A FAULT; the input is in $fuzz_dir/findings/"
      tail -n 60 "$fuzz_dir/fuzz_$target.log"
    fi
  done
done
((failed == 0))

echo "== the monkey soak under the sanitizers"
build/asan/quibroll_soak --hours "$soak_hours" --seconds "$soak_seconds" | tee "$logs/soak.log"
soak=$(sed -n 's/^soak: every check held: //p' "$logs/soak.log")

if ((report)); then
  table=$(cat <<TABLE
| what was tried | how much | what held |
|---|---|---|
| the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer (gcc) | $suite_count tests with the leak check, $window_count window tests without it | no sanitizer report; every test passed |
| the fault matrix, interrupted writes and shutdown (part of the suite) | $fault_count tests | as the cases say: a start or a one-line message, no file changed that should not be |
| fuzz_data_files (libFuzzer, ASan, UBSan) | ${fuzz_figures[0]} | no crash, hang or undefined behaviour; start-up reads or ends with its message; tables read back |
| fuzz_script | ${fuzz_figures[1]} | no crash or undefined behaviour; keys and clocks come back from a recording |
| fuzz_game (the whole game headless) | ${fuzz_figures[2]} | no crash or undefined behaviour; ball and pusher on the screen; files of the game's form; the run ends |
| fuzz_recording (--verify) | ${fuzz_figures[3]} | no crash or undefined behaviour; a verdict and its status; bounded emulated time; nothing written outside the scratch folder |
| fuzz_league_recording | ${fuzz_figures[4]:-not built} | no crash or undefined behaviour; a recording taken or refused with its reason; its canonical form stable |
| the monkey soak (gcc, ASan, UBSan) | $soak | every check held |
TABLE
)
  python3 - "$table" <<'PY'
import sys
path = "docs/reliability.md"
text = open(path).read()
start, end = "<!-- figures -->\n", "<!-- /figures -->"
head, rest = text.split(start, 1)
open(path, "w").write(head + start + sys.argv[1] + "\n" + end + rest.split(end, 1)[1])
PY
  echo "the figures are in docs/reliability.md"
fi
