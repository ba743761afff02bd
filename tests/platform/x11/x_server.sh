# What the X window tests share, sourced by them: the tools they need, a work
# folder, an X server of their own (Xvfb) on a free display, and a clean end
# that stops the game and the server whatever happens.
#
#   source x_server.sh "TOOL..." "DEBIAN PACKAGES"
#
# Without one of the tools the test is skipped (status 77), except in CI,
# where they must be there. It leaves $work, $game (set it to the game's
# process) and DISPLAY for the test, and fail to end it with a message.

x_tools=($1)
missing=()
for tool in Xvfb "${x_tools[@]}"; do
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

work=$(mktemp -d)
xvfb=""
game=""
finish() {
  if [[ -n $game ]]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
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
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
  export DISPLAY=":$(cat "$work/display")"
}
