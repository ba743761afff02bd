#!/usr/bin/env bash
# A private PostgreSQL cluster for the league's tests, from Debian's package,
# listening on 127.0.0.1 only, in a folder of its own:
#
#   bash tools/league-postgres.sh start DIR [PORT]   prints the address to give the tests
#   bash tools/league-postgres.sh stop DIR           stops it and removes DIR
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
if [[ -z "$dir" ]]; then
  echo "usage: bash tools/league-postgres.sh start DIR [PORT] | stop DIR" >&2
  exit 2
fi
case "$command" in
  start)
    port=${3:-55417}
    mkdir -p "$dir"
    if ((${#as[@]})); then chown postgres: "$dir"; fi
    "${as[@]}" "$bin/initdb" -D "$dir/cluster" -A trust -U league -E UTF8 >"$dir/initdb.log"
    "${as[@]}" "$bin/pg_ctl" -D "$dir/cluster" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c max_connections=300" \
      start >/dev/null
    "${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U league league
    echo "postgresql://league@127.0.0.1:$port/league"
    ;;
  stop)
    if [[ -d "$dir/cluster" ]]; then "${as[@]}" "$bin/pg_ctl" -D "$dir/cluster" -m fast -w stop >/dev/null || true; fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: bash tools/league-postgres.sh start DIR [PORT] | stop DIR" >&2
    exit 2
    ;;
esac
