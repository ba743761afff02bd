# Test hosts for the league on this machine: network namespaces made here,
# each with one address on a bridge of their own (in a namespace of its own
# too, so the machine's own network is left alone); no traffic leaves the
# machine. Sourced by tests/league/many_hosts_test.sh and
# tools/league/hosts_bench.sh:
#
#   hosts_usable               why test hosts cannot be made here, or nothing
#   hosts_make NAME...         the hosts, at 10.213.0.11 and up in the order named
#   host_ip NAME               a host's address
#   host_run NAME LOG CMD...   starts CMD on the host in the background,
#                              ended with this script (PDEATHSIG)
#   host_kill NAME             SIGKILL to everything running on the host
#   link_down / link_up NAME   the host's cable pulled and put back
#   cut_from / heal NAME IP    the host's packets to and from IP dropped (nftables)
#   hosts_postgres NAME DIR    a PostgreSQL server on the host, its address in
#                              hosts_database (not in a subshell: the server
#                              ends with the shell that started it)
#   hosts_sql NAME SQL         a query on that server, one value a line
#
# Everything made is removed when the script exits (hosts_cleanup, called
# from its EXIT trap), and hosts left by a script that was killed outright
# are removed at the next start.

hosts_tag=qrh$$
hosts_made=()
hosts_switch=$hosts_tag-sw
declare -A hosts_index

hosts_usable() {
  [[ $(id -u) -eq 0 ]] || { echo "test hosts need root (ip netns add)"; return; }
  local tool
  for tool in ip nft setpriv; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-deps.sh installs iproute2 and nftables)"; return; }
  done
  if ! ip netns add "$hosts_tag-probe" 2>/dev/null; then
    echo "network namespaces cannot be made here"
    return
  fi
  if ! ip -n "$hosts_tag-probe" link add probe0 type bridge 2>/dev/null ||
    ! ip netns exec "$hosts_tag-probe" nft add table inet probe 2>/dev/null; then
    ip netns del "$hosts_tag-probe"
    echo "a namespace here cannot have a bridge or nftables rules"
    return
  fi
  ip netns del "$hosts_tag-probe"
}

# Namespaces of a test script that is gone (killed before its EXIT trap).
hosts_sweep_stale() {
  local ns pid
  for ns in $(ip netns list | awk '{ print $1 }' | grep '^qrh[0-9]*-' || true); do
    pid=${ns%%-*}
    pid=${pid#qrh}
    [[ -d /proc/$pid ]] && continue
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
  done
}

hosts_make() {
  hosts_sweep_stale
  local name i=${#hosts_made[@]}
  if ((i == 0)); then
    ip netns add "$hosts_switch"
    hosts_made+=("$hosts_switch")
    ip -n "$hosts_switch" link add br0 type bridge
    ip -n "$hosts_switch" link set br0 up
  fi
  for name in "$@"; do
    i=$((i + 1))
    hosts_index[$name]=$i
    ip netns add "$hosts_tag-$name"
    hosts_made+=("$hosts_tag-$name")
    ip link add e0 netns "$hosts_tag-$name" type veth peer name "p$i" netns "$hosts_switch"
    ip -n "$hosts_switch" link set "p$i" master br0 up
    ip -n "$hosts_tag-$name" addr add "$(host_ip "$name")/24" dev e0
    ip -n "$hosts_tag-$name" link set lo up
    ip -n "$hosts_tag-$name" link set e0 up
  done
}

host_ip() { echo "10.213.0.$((10 + hosts_index[$1]))"; }

host_run() {
  local name=$1 log=$2
  shift 2
  ip netns exec "$hosts_tag-$name" setpriv --pdeathsig KILL -- "$@" </dev/null >>"$log" 2>&1 &
  # Only the client is waited for; a host killed is not news.
  [[ $name == client ]] || disown $!
}

host_kill() { ip netns pids "$hosts_tag-$1" | xargs -r kill -9 2>/dev/null || true; }

link_down() { ip -n "$hosts_switch" link set "p${hosts_index[$1]}" down; }
link_up() { ip -n "$hosts_switch" link set "p${hosts_index[$1]}" up; }

cut_from() {
  ip netns exec "$hosts_tag-$1" nft -f - <<NFT
table inet cut {
  chain out { type filter hook output priority 0; policy accept; ip daddr $2 drop; }
  chain in { type filter hook input priority 0; policy accept; ip saddr $2 drop; }
}
NFT
}
heal() { ip netns exec "$hosts_tag-$1" nft delete table inet cut; }

# The server keeps no transaction of a vanished client for long: a front end
# cut off in the middle of one leaves it to be rolled back in seconds.
hosts_postgres() {
  local name=$1 dir=$2 bin ip
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  ip=$(host_ip "$name")
  mkdir -p "$dir"
  chown postgres: "$dir"
  runuser -u postgres -- "$bin/initdb" -D "$dir/cluster" -A trust -U league -E UTF8 >"$dir/initdb.log" 2>&1
  echo "host all all 10.213.0.0/24 trust" >>"$dir/cluster/pg_hba.conf"
  ip netns exec "$hosts_tag-$name" setpriv --reuid postgres --regid postgres --init-groups --pdeathsig KILL -- \
    "$bin/postgres" -D "$dir/cluster" -c listen_addresses="$ip,127.0.0.1" -c port=5432 \
    -c unix_socket_directories="$dir" -c max_connections=200 -c idle_in_transaction_session_timeout=3s \
    -c tcp_keepalives_idle=2 -c tcp_keepalives_interval=1 -c tcp_keepalives_count=2 -c tcp_user_timeout=3000 \
    </dev/null >"$dir/server.log" 2>&1 &
  disown $!
  local tries
  for tries in $(seq 300); do
    ip netns exec "$hosts_tag-$name" "$bin/pg_isready" -q -h 127.0.0.1 -p 5432 -U league && break
    sleep 0.1
  done
  ip netns exec "$hosts_tag-$name" "$bin/createdb" -h 127.0.0.1 -p 5432 -U league league
  # A client on another host gives up on a silent server within seconds.
  hosts_database="postgresql://league@$ip:5432/league?connect_timeout=3&tcp_user_timeout=3000&keepalives_idle=2&keepalives_interval=1&keepalives_count=2"
}

hosts_sql() {
  ip netns exec "$hosts_tag-$1" psql -X -qAt -h 127.0.0.1 -p 5432 -U league league -c "$2"
}

hosts_cleanup() {
  local ns
  for ns in "${hosts_made[@]}"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
  done
  for ns in "${hosts_made[@]}"; do
    ip netns del "$ns" 2>/dev/null || true
  done
  hosts_made=()
}
