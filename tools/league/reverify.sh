#!/usr/bin/env bash
# How fast `quibroll-league --reverify` verifies an archive, on this machine:
# a league on SQLite takes RUNS courses of HOLES holes (default 6; verified
# as they come), stops, and the archive is verified again with the same
# build on CORES of the CPUs this process may use, one verifier each, under
# bubblewrap where it works, at idle priority as always.
#
#   bash tools/league/reverify.sh [BUILD_DIR] [RUNS] [CORES] [HOLES]
#
# It prints the re-verification's own line (runs, seconds, verifiers) and
# runs a second per core. The figures go in docs/performance.md by hand.
set -euo pipefail
build=${1:-build/default}
runs=${2:-200}
cores=${3:-1}
holes=${4:-6}
verifier=$build/quibroll-headless
[[ -x $verifier ]] || verifier=$build/quibroll
data=$(mktemp -d)
league_pid=""
cleanup() {
  if [[ -n "$league_pid" ]]; then kill "$league_pid" 2>/dev/null || true; wait "$league_pid" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap cleanup EXIT

cpus=()
IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)"
for range in "${ranges[@]}"; do
  for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
done
if ((cores > ${#cpus[@]})); then cores=${#cpus[@]}; fi
pinned=$(
  IFS=,
  echo "${cpus[*]:0:cores}"
)

TMPDIR="$data" setpriv --pdeathsig KILL -- "$build/quibroll-league" --data "$data" --port 0 --workers 4 \
  --verifier "$verifier" --rate 100000 --burst 100000 --proof-bits 0 --verify-seconds 300 \
  >"$data/league.out" 2>"$data/league.err" &
league_pid=$!
until grep -q 'serving' "$data/league.out" 2>/dev/null; do
  if ! kill -0 "$league_pid" 2>/dev/null; then
    echo "reverify.sh: the league did not start" >&2
    cat "$data/league.err" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(grep -o '127.0.0.1:[0-9]*' "$data/league.out" | cut -d: -f2)
# 50 runs a second for as many seconds as make RUNS, each followed to its verdict.
timeout 900 "$build/quibroll_league_load" submissions "$port" "$holes" 50 $(((runs + 49) / 50)) >"$data/load.out"
kill "$league_pid"
wait "$league_pid" 2>/dev/null || true
league_pid=""

line=$(TMPDIR="$data" taskset -c "$pinned" "$build/quibroll-league" --data "$data" --verifier "$verifier" \
  --verify-seconds 300 --workers "$cores" --reverify "$verifier" --report "$data/report.jsonl" | tail -1)
echo "$line"
awk -v cores="$cores" '{
  for (i = 1; i <= NF; i++) { if (!runs && $(i + 1) == "runs") runs = $i; if ($(i + 1) == "s") s = $i }
} END { printf "reverify.sh: %.1f runs a second per core on %d core(s) (CPUs %s)\n", runs / s / cores, cores, "'"$pinned"'" }' <<<"$line"
