#!/usr/bin/env bash
# The league's load test, on this machine against 127.0.0.1 only, bounded
# in time (a few minutes): verifications a second on one core, then a
# league on SQLite pinned to up to four of the CPUs this process may use
# (one worker each) taking six-hole runs at 50 a second, submission to rank,
# then board reads at 500 a second; then board reads beside 2,000 clients
# that send a header byte a second; then twelve-hole runs at 50 a second and
# board reads at 500 a second together. With fewer than four CPUs the rates
# are those of four shared out (12.5 runs, 125 reads and 500 slow clients a
# CPU). Each phase says the listen overflows the kernel counted during it
# (nstat's TcpExtListenOverflows, for the whole machine) and the load average.
#
#   bash tools/league/load.sh [BUILD_DIR] [SECONDS] [VERIFIER]
#
# VERIFIER is the quibroll build to verify with (default: BUILD_DIR's
# quibroll-headless, as the league's own default, else its quibroll).
#
# The figures go in docs/performance.md by hand. A brief run of it is part
# of the test suite (league_load_brief), where only its exit status counts:
# every run taken was verified and every read answered. No time is judged:
# each run is followed to its end however long that takes, and only the
# script's own limit (10 minutes, below ctest's) ends a run that never ends.
set -euo pipefail
build=${1:-build/default}
seconds=${2:-10}
verifier=${3:-}
if [[ -z $verifier ]]; then
  verifier=$build/quibroll-headless
  [[ -x $verifier ]] || verifier=$build/quibroll
fi
load="$build/quibroll_league_load"
deadline=$((SECONDS + 600))
data=$(mktemp -d)
league_pid=""
cleanup() {
  if [[ -n "$league_pid" ]]; then kill "$league_pid" 2>/dev/null || true; wait "$league_pid" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap cleanup EXIT

# A step of the test within what is left of the script's limit.
bounded() {
  local left=$((deadline - SECONDS))
  if ((left <= 0)) || ! timeout --kill-after=5 "$left" "$@"; then
    echo "load.sh: $* failed or ran past the script's limit" >&2
    exit 1
  fi
}

if ((seconds >= 10)); then
  bounded "$load" verifications "$verifier" 12 60
  bounded "$load" verifications "$verifier" 12 60 --sandbox
  bounded "$load" verifications "$verifier" 6 60 --sandbox
fi

# The CPUs this process may use (its affinity, as nproc counts them); the
# league takes the first four of them.
cpus=()
IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)"
for range in "${ranges[@]}"; do
  for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
done
cores=$((${#cpus[@]} < 4 ? ${#cpus[@]} : 4))
pinned=$(
  IFS=,
  echo "${cpus[*]:0:cores}"
)
runs=$((50 * cores / 4))
reads=$((125 * cores))
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$pinned"); fi
# The league ends with this script however the script ends, and keeps its
# temporary files in the script's folder. Its verifier limits are the
# league's own but for the wall time: the load test measures verification,
# it does not test that limit. Every client but the slow ones comes from
# 127.0.0.1, up to a connection for each of the load tool's 96 threads and
# those still closing: the limit per address is lifted.
TMPDIR="$data" "${pin[@]}" setpriv --pdeathsig KILL -- "$build/quibroll-league" --data "$data" --port 0 --workers "$cores" \
  --verifier "$verifier" --rate 100000 --burst 100000 --proof-bits 0 --verify-seconds 300 --per-address 100000 \
  >"$data/league.out" 2>"$data/league.err" &
league_pid=$!
# It serves once every build has replayed the reference recordings.
until grep -q 'serving' "$data/league.out" 2>/dev/null; do
  if ! kill -0 "$league_pid" 2>/dev/null || ((SECONDS >= deadline)); then
    echo "load.sh: the league did not start" >&2
    cat "$data/league.err" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(grep -o -m 1 '127.0.0.1:[0-9]*' "$data/league.out" | head -n 1 | cut -d: -f2)
echo "league on 127.0.0.1:$port, CPUs $pinned, $cores workers, SQLite"
slow=$((500 * cores))

# The kernel's count of connections its listen queues had no room for.
overflows() { nstat -asz TcpExtListenOverflows 2>/dev/null | awk '/TcpExtListenOverflows/ { print $2 }' || true; }
phase() {
  local before after
  before=$(overflows)
  bounded "$load" "$@"
  after=$(overflows)
  echo "  listen overflows during it: $((${after:-0} - ${before:-0})); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
phase submissions "$port" 6 "$runs" "$seconds"
phase boards "$port" "$reads" "$seconds"
phase slow "$port" "$slow" "$reads" "$seconds"
# The brief run (under 10 s a phase, as in the test suite) mixes six-hole
# runs, which replay in half the time: there only its exit status counts.
mixed_holes=12
((seconds >= 10)) || mixed_holes=6
phase mixed "$port" "$mixed_holes" "$runs" "$reads" "$seconds"
