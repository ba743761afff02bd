#!/usr/bin/env bash
# The league's load test, on this machine against 127.0.0.1 only, bounded
# in time (about a minute): verifications a second on one core, then a
# league on SQLite pinned to four cores taking six-hole runs at 50 a second
# (submission to rank), then board reads at 500 a second.
#
#   bash tools/league/load.sh [BUILD_DIR] [SECONDS] [VERIFIER]
#
# VERIFIER is the quibroll build to verify with (default: BUILD_DIR's
# quibroll-headless, as the league's own default, else its quibroll).
#
# The figures go in docs/performance.md by hand. A brief run of it is part
# of the test suite (league_load_brief), where only its exit status counts:
# every run taken was verified.
set -euo pipefail
build=${1:-build/default}
seconds=${2:-10}
verifier=${3:-}
if [[ -z $verifier ]]; then
  verifier=$build/quibroll-headless
  [[ -x $verifier ]] || verifier=$build/quibroll
fi
load="$build/quibroll_league_load"
data=$(mktemp -d)
league_pid=""
cleanup() {
  if [[ -n "$league_pid" ]]; then kill "$league_pid" 2>/dev/null || true; wait "$league_pid" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap cleanup EXIT

if ((seconds >= 10)); then
  "$load" verifications "$verifier" 12 60
  "$load" verifications "$verifier" 12 60 --sandbox
  "$load" verifications "$verifier" 6 60 --sandbox
fi

cores=4
pin=()
if command -v taskset >/dev/null && (($(nproc) >= cores)); then pin=(taskset -c 0-$((cores - 1))); fi
"${pin[@]}" "$build/quibroll-league" --data "$data" --port 0 --workers "$cores" --verifier "$verifier" --rate 100000 --burst 100000 \
  --proof-bits 0 >"$data/league.out" 2>"$data/league.err" &
league_pid=$!
for _ in $(seq 100); do
  grep -q 'serving' "$data/league.out" 2>/dev/null && break
  sleep 0.1
done
port=$(grep -o '127.0.0.1:[0-9]*' "$data/league.out" | cut -d: -f2)
if [[ -z "$port" ]]; then
  cat "$data/league.err" >&2
  exit 1
fi
echo "league on 127.0.0.1:$port, ${pin[*]:-all cores}, $cores workers, SQLite"
"$load" submissions "$port" 6 50 "$seconds"
"$load" boards "$port" 500 "$seconds"
