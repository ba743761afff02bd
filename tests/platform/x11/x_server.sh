# What the X window tests share, sourced by them: the tools they need, a work
# folder, an X server of their own (Xvfb) on a free display, a time limit of
# their own below ctest's TIMEOUT (tests/support/bounded.sh), and a clean end
# that stops the game and the server whatever happens.
#
#   source x_server.sh "TOOL..." "DEBIAN PACKAGES" SECONDS
#
# Without one of the tools the test is skipped (status 77), except in CI,
# where they must be there. It leaves $work, $game (set it to the game's
# process, started with in_background) and DISPLAY for the test, and fail to
# end it with a message.

x_tools=($1)
missing=()
for tool in Xvfb setpriv timeout "${x_tools[@]}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: ${missing[*]} not installed (tools/install-deps.sh installs them)" >&2
    exit 1
  fi
  echo "skipped: ${missing[*]} not installed (Debian: $2)"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../support/bounded.sh" "$3"

work=$(mktemp -d)
xvfb=""
game=""
finish() {
  stop "$game"
  stop "$xvfb"
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/game.err ]]; then echo "--- the game's standard error:" >&2; cat "$work/game.err" >&2; fi
  exit 1
}

# The server itself, started when asked, once anything the test does
# without it is done.
start_x_server() {
  in_background Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err"
  xvfb=$!
  until_limit x_server_up || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
  export DISPLAY=":$(cat "$work/display")"
}
# Whether the server has said its display, or has ended without it.
x_server_up() {
  [[ -s $work/display ]] && return 0
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.err")"
  return 1
}
