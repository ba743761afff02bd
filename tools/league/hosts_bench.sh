#!/usr/bin/env bash
# Throughput against worker hosts: one PostgreSQL host, one front end, and
# 1, 2 and 4 worker hosts (test hosts in network namespaces made here, as
# tools/league/test_hosts.sh makes them; no traffic leaves the machine),
# each worker host one worker verifying one run at a time on a CPU of its
# own. The queue is filled first (RUNS six-hole runs through the front end),
# then the workers start; verifications a second is read from the verdicts'
# own times (the first to the last), so that the workers' start is not
# counted.
#
#   sudo bash tools/league/hosts_bench.sh [BUILD_DIR] [RUNS]
#
# The figures go in docs/performance.md by hand, with the load average it
# prints. Needs root, iproute2, nftables and PostgreSQL.
set -euo pipefail
build=$(cd "${1:-build/default}" && pwd)
runs=${2:-400}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=test_hosts.sh
source "$source_dir/tools/league/test_hosts.sh"
why=$(hosts_usable)
[[ -z $why ]] || { echo "hosts_bench: $why" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
# The verifiers' scratch folders too: those of a host killed go with the rest.
mkdir "$work/tmp"
export TMPDIR=$work/tmp
trap 'hosts_cleanup; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
mkdir -p "$work/reference"
cp "$source_dir/tests/league/reference/six-steered.txt" "$work/reference/"
grep '^six-steered.txt ' "$source_dir/tests/league/reference/final-states" >"$work/reference/final-states"
cpus=()
IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)"
for range in "${ranges[@]}"; do
  for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
done

wait_for() {
  local limit=$((SECONDS + 300))
  until "$@"; do
    ((SECONDS < limit)) || { echo "hosts_bench: waited too long for $*" >&2; exit 1; }
    sleep 0.05
  done
}
started() { [[ $(grep -c "$2" "$1" 2>/dev/null) -ge $3 ]]; }
drained() { [[ $(hosts_sql db "SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')") == 0 ]]; }

for hosts in 1 2 4; do
  ((hosts + 2 <= ${#cpus[@]})) || { echo "$hosts worker hosts: fewer than $((hosts + 2)) CPUs here"; continue; }
  names=()
  for ((i = 1; i <= hosts; i++)); do names+=("w$i"); done
  hosts_make db front client "${names[@]}"
  hosts_postgres db "$work/postgres-$hosts"
  common=(--database "$hosts_database" --reference "$work/reference" --proof-bits 0 --rate 100000 --burst 1000000
    --no-web --queue 100000000)
  host_run front "$work/front-$hosts.log" "$build/quibroll-league" "${common[@]}" --listen "$(host_ip front)" \
    --port 8017 --workers 0
  wait_for started "$work/front-$hosts.log" serving 1
  ip netns exec "$hosts_tag-client" "$build/quibroll_league_hosts" submit "$runs" 8 100000 "$work/ids" \
    "$(host_ip front):8017" >/dev/null
  # The worker hosts, each on a CPU of its own, beside the database's and the front end's.
  for ((i = 1; i <= hosts; i++)); do
    host_run "w$i" "$work/work-$hosts.log" taskset -c "${cpus[i + 1]}" "$build/quibroll-league" "${common[@]}" \
      --work --workers 1
  done
  wait_for drained
  read -r verified first last < <(hosts_sql db \
    "SELECT COUNT(*), MIN(finished_ms), MAX(finished_ms) FROM runs WHERE status = 'verified'" | tr '|' ' ')
  awk -v h="$hosts" -v n="$verified" -v a="$first" -v b="$last" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "%d worker host(s): %d six-hole runs verified, %.1f a second (load average %s)\n", h, n, (n - 1) * 1000 / (b - a), load }'
  hosts_cleanup
done
