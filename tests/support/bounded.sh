# What the shell tests source so that every program they start ends with
# them, and a hang fails them with a message of their own before ctest's
# limit comes: ctest kills the test's script alone, and what the script had
# started would outlive it.
#
#   source bounded.sh SECONDS
#
# SECONDS is the test's own limit, below its TIMEOUT in CMakeLists.txt. The
# test gets:
#   bounded COMMAND...       runs COMMAND in the foreground; at the limit it
#                            is ended and the test fails
#   in_background COMMAND... starts COMMAND in the background ($! names it),
#                            killed when the script dies, however it dies
#   ended PID                waits for the background PID to end, up to the
#                            limit; its status, or the test fails
#   stop PID                 ends the background PID, if it runs, and reaps it
#   until_limit COMMAND...   runs COMMAND every tenth of a second until it
#                            succeeds; false when the limit comes first
# The test defines fail (a message, then exit 1).

test_limit=$1

bounded() {
  local left=$((test_limit - SECONDS)) status=0
  ((left > 0)) || fail "the test ran past its limit of $test_limit s"
  timeout -k 5 "$left" "$@" || status=$?
  ((status != 124 && status != 137)) || fail "$1 ran past the test's limit of $test_limit s"
  return "$status"
}

in_background() {
  setpriv --pdeathsig KILL -- "$@" &
}

ended() {
  local left=$((test_limit - SECONDS)) status=0
  ((left > 0)) || fail "the test ran past its limit of $test_limit s"
  timeout "$left" tail -s 0.1 --pid="$1" -f /dev/null || fail "a program still ran at the test's limit of $test_limit s"
  wait "$1" || status=$?
  return "$status"
}

stop() {
  [[ -n $1 ]] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

until_limit() {
  until "$@"; do
    ((SECONDS < test_limit)) || return 1
    sleep 0.1
  done
}
