#!/usr/bin/env bash
# Many hosts, one database: PostgreSQL on one test host, two front ends and
# four workers on three others (h1: front end and worker, h2: front end and
# worker, h3: two workers), and a client on a fifth that sends every run to
# the front ends in turn until one takes it. While runs come in, hosts fail
# one after another, each put right before the next:
#   h3 killed outright (its workers and their verifiers), then started again;
#   h2's cable pulled for a while;
#   h1 cut from the database by nftables while it serves and verifies, so
#     that transactions are cut off in the middle (the server rolls them
#     back; the client's answer is lost, and it sends the run elsewhere);
#   h1 killed outright, front end and worker, then started again.
# Every run taken must end verified exactly once (one verdict), none lost,
# none taken twice, each on the board once.
#
#   many_hosts_test.sh BUILD_DIR SOURCE_DIR
#
# Skipped (77) where test hosts cannot be made: not root, no network
# namespaces, no nftables. Its own limit (240 s, under ctest's) ends it,
# and its hosts go with it however it ends.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
# shellcheck source=../../tools/league/test_hosts.sh
source "$source_dir/tools/league/test_hosts.sh"

why=$(hosts_usable)
if [[ -n $why ]]; then
  echo "skipped: $why"
  exit 77
fi
if ! command -v psql >/dev/null || ! ls /usr/lib/postgresql/*/bin/postgres >/dev/null 2>&1; then
  [[ ${CI:-} == true ]] && { echo "FAIL: PostgreSQL is not installed" >&2; exit 1; }
  echo "skipped: PostgreSQL is not installed"
  exit 77
fi

# Runs at a pace the faults outlast: each lasts until the client has felt it.
runs=160
rate=16
work=$(mktemp -d)
chmod 755 "$work"
# The verifiers' scratch folders too: those of a host killed go with the rest.
mkdir "$work/tmp"
export TMPDIR=$work/tmp
cleanup() {
  hosts_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
deadline=$((SECONDS + 240))
fail() {
  echo "FAIL: $*" >&2
  echo "--- the database's sessions" >&2
  hosts_sql db "SELECT client_addr, state, now() - xact_start, left(query, 70) FROM pg_stat_activity WHERE datname = 'league'" >&2 || true
  for log in "$work"/*.log; do
    echo "--- ${log##*/}" >&2
    tail -n 15 "$log" >&2
  done
  exit 1
}
# Waits for a condition (a command), within the script's limit.
until_true() {
  local what=$1
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "ran past its limit waiting for $what"
    sleep 0.05
  done
}

# A reference archive of one quick recording: each league started replays it.
mkdir -p "$work/reference"
cp "$source_dir/tests/league/reference/six-steered.txt" "$work/reference/"
grep '^six-steered.txt ' "$source_dir/tests/league/reference/final-states" >"$work/reference/final-states"

hosts_make db h1 h2 h3 client
hosts_postgres db "$work/postgres"
common=(--database "$hosts_database" --reference "$work/reference" --lease-seconds 3 --attempts 1000 --proof-bits 0
  --rate 1000 --burst 100000 --verify-seconds 60 --no-web)

serving() { grep -q "serving" "$work/$1.log" 2>/dev/null; }
verifying() { [[ $(grep -c "verifying with" "$work/$1.log" 2>/dev/null) -ge $2 ]]; }
front_end() {
  host_run "$1" "$work/front-$1.log" "$build/quibroll-league" "${common[@]}" --listen "$(host_ip "$1")" --port 8017 --workers 0
}
# Workers append to their host's log: the count of start lines tells when
# the newest have started.
worker() {
  local host=$1 count=$2 i
  declare -g "started_$host=$(( $(grep -c "verifying with" "$work/work-$host.log" 2>/dev/null || true) + count ))"
  for ((i = 0; i < count; i++)); do
    host_run "$host" "$work/work-$host.log" "$build/quibroll-league" "${common[@]}" --work --workers 1
  done
}
workers_up() { local n="started_$1"; until_true "the workers of $1" verifying "work-$1" "${!n}"; }
start_host() {
  case $1 in
    h1 | h2) front_end "$1"; worker "$1" 1; until_true "the front end of $1" serving "front-$1"; workers_up "$1" ;;
    h3) worker h3 2; workers_up h3 ;;
  esac
}
# The first league made the schema; the others start beside it.
front_end h1
until_true "the first front end" serving front-h1
worker h1 1
start_host h2
start_host h3
workers_up h1

fronts=("$(host_ip h1):8017" "$(host_ip h2):8017")
: >"$work/ids"
: >"$work/client.log"
host_run client "$work/client.log" "$build/quibroll_league_hosts" submit "$runs" 4 "$rate" "$work/ids" "${fronts[@]}"
client_pid=$!
client_done() { ! kill -0 "$client_pid" 2>/dev/null; }
# N runs taken, or all there will be.
taken() { [[ $(wc -l <"$work/ids") -ge $1 ]] || client_done; }
# How often the client has found a host's front end wanting so far.
passed_over() { grep -c "^$(host_ip "$1"):8017 did not take" "$work/client.log" || true; }
more_passed_over() { [[ $(passed_over "$1") -gt $2 ]] || client_done; }
# A fault lasts until the client has felt it (a request to the host's front
# end went elsewhere) and more runs were taken meanwhile.
step=$((runs / 10))
felt_by_client=()
felt() {
  local host=$1 before=$2
  until_true "the client to go round $host" more_passed_over "$host" "$before"
  felt_by_client+=("$host $(($(passed_over "$host") - before))")
  local now
  now=$(wc -l <"$work/ids")
  until_true "more runs taken" taken $((now + step))
}

until_true "the first runs taken" taken "$step"
host_kill h3
until_true "more runs taken" taken $((2 * step))
start_host h3

before=$(passed_over h2)
link_down h2
felt h2 "$before"
link_up h2

before=$(passed_over h1)
cut_from h1 "$(host_ip db)"
felt h1 "$before"
heal h1 "$(host_ip db)"

before=$(passed_over h1)
host_kill h1
felt h1 "$before"
start_host h1

until_true "the client" client_done
wait "$client_pid" || fail "the client failed: $(cat "$work/client.log")"
waiting() { [[ $(hosts_sql db "SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'verifying')") == 0 ]]; }
until_true "the queue to empty" waiting

# Every run taken, verified once; nothing else kept.
sort -n "$work/ids" >"$work/taken"
[[ $(wc -l <"$work/taken") -eq $runs ]] || fail "the client had $(wc -l <"$work/taken") runs taken of $runs"
[[ $(sort -u "$work/taken" | wc -l) -eq $runs ]] || fail "a run was taken twice: $(uniq -d "$work/taken")"
hosts_sql db "SELECT id FROM runs ORDER BY id" >"$work/kept"
cmp -s "$work/taken" "$work/kept" || fail "the runs kept are not those taken: $(diff "$work/taken" "$work/kept" | head)"
not_verified=$(hosts_sql db "SELECT id || ' ' || status || ' ' || COALESCE(reason, '') FROM runs WHERE status <> 'verified'")
[[ -z $not_verified ]] || fail "runs not verified: $not_verified"
[[ $(hosts_sql db "SELECT COUNT(*) || ' ' || COUNT(DISTINCT run_id) FROM verdicts") == "$runs $runs" ]] ||
  fail "not one verdict a run: $(hosts_sql db "SELECT run_id, COUNT(*) FROM verdicts GROUP BY run_id HAVING COUNT(*) > 1")"
# Each on the board once, as either front end answers.
hosts_sql db "SELECT id FROM runs WHERE status = 'verified' AND forfeits = 0 AND course = 6 ORDER BY id" >"$work/ranked"
ip netns exec "$hosts_tag-client" "$build/quibroll_league_hosts" board "${fronts[@]}" | sort -n >"$work/board" ||
  fail "no board answered"
[[ -z $(uniq -d "$work/board") ]] || fail "runs on the board twice: $(uniq -d "$work/board")"
cmp -s "$work/ranked" "$work/board" || fail "the board is not the runs verified: $(diff "$work/ranked" "$work/board" | head)"

# What the faults did, for the record.
lost=$(cat "$work"/work-*.log | grep -c '"written":false' || true)
cut=$(grep -c "idle-in-transaction timeout\|could not receive data from client\|unexpected EOF" "$work/postgres/server.log" || true)
echo "requests sent elsewhere during each fault of a front end's host: ${felt_by_client[*]}"
echo "$(tail -n 1 "$work/client.log"); $cut connections the database closed on a vanished client;" \
  "$lost verdicts not written (their lease had passed to another worker)"
echo "$runs of $runs runs verified once each over two front ends and four workers on three hosts, through a host killed" \
  "twice, a cable pulled and a front end cut from the database"
