#!/usr/bin/env bash
# A private PostgreSQL cluster for the league's tests, from Debian's package,
# listening on 127.0.0.1 only, in a folder of its own:
#
#   bash tools/league-postgres.sh start DIR [PORT]   prints the address to give the tests
#   bash tools/league-postgres.sh stop DIR           stops it and removes DIR
#
# Without PORT it listens on a free port of its own, so that two runs on one
# machine do not meet; a port taken between the choice and the server's start
# is passed over for another. When the server does not start, its log is
# shown and kept outside DIR (stop removes DIR), and the message names it.
#
# .ci/run starts it before the tests and stops it after them; the tests read
# the address from QUIBROLL_LEAGUE_POSTGRES. PostgreSQL refuses to run as
# root, so under root the cluster belongs to the user postgres.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z "$bin" ]]; then
  echo "league-postgres: PostgreSQL is not installed (apt-get install postgresql)" >&2
  exit 1
fi
as=()
if [[ $(id -u) -eq 0 ]]; then as=(runuser -u postgres --); fi
command=${1:-}
dir=${2:-}
usage="usage: bash tools/league-postgres.sh start DIR [PORT] | stop DIR"
if [[ -z "$dir" ]]; then
  echo "$usage" >&2
  exit 2
fi

# A port below the kernel's range for outgoing connections, that nothing
# listens on now.
free_port() {
  local port
  while true; do
    port=$((20000 + RANDOM % 12000))
    if [[ -z $(ss -Htln "sport = :$port") ]]; then
      echo "$port"
      return
    fi
  done
}

# Shows the log of a server that did not start and keeps a copy where stop
# does not remove it.
keep_log() {
  local log=$1 why=$2 kept
  kept=$(mktemp "${TMPDIR:-/tmp}/league-postgres-XXXXXX.log")
  cat "$log" >"$kept" 2>/dev/null || true
  echo "league-postgres: $why; its log, kept in $kept, ends:" >&2
  tail -n 20 "$kept" >&2
  exit 1
}

case "$command" in
  start)
    mkdir -p "$dir"
    if ((${#as[@]})); then chown postgres: "$dir"; fi
    if ! "${as[@]}" "$bin/initdb" -D "$dir/cluster" -A trust -U league -E UTF8 >"$dir/initdb.log" 2>&1; then
      keep_log "$dir/initdb.log" "initdb could not make the cluster in $dir/cluster"
    fi
    given=${3:-}
    for attempt in $(seq 20); do
      port=${given:-$(free_port)}
      : >"$dir/server.log"
      if ((${#as[@]})); then chown postgres: "$dir/server.log"; fi
      # -w waits for the server to accept connections, or for it to fail.
      if "${as[@]}" "$bin/pg_ctl" -D "$dir/cluster" -l "$dir/server.log" -w -t 300 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c max_connections=300" \
        start >/dev/null 2>"$dir/pg_ctl.err"; then
        break
      fi
      cat "$dir/pg_ctl.err" >>"$dir/server.log"
      if [[ -n "$given" ]] || ! grep -q "Address already in use" "$dir/server.log"; then
        keep_log "$dir/server.log" "the server did not start on 127.0.0.1:$port"
      fi
      if ((attempt == 20)); then keep_log "$dir/server.log" "every port tried was taken"; fi
    done
    "${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U league league
    echo "postgresql://league@127.0.0.1:$port/league"
    ;;
  stop)
    if [[ -f "$dir/cluster/postmaster.pid" ]]; then
      "${as[@]}" "$bin/pg_ctl" -D "$dir/cluster" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
