#!/usr/bin/env bash
# quibroll.exe's window under Wine, on an X server of its own (Xvfb): it
# opens at its size, and a capture of the window, brought down to the PC's
# 320 x 200, shows what a headless run shows for the same screens, pixel for
# pixel, as the Linux window must (tests/platform/x11/window_under_x.sh):
# the instructions, and the choice of the course's length after a key typed
# through the X server.
#
#   window_under_wine.sh QUIBROLL_EXE RUNNER...
set -euo pipefail

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
runner=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/../x11/x_server.sh" "xdotool import convert compare" \
  "xvfb, xdotool, imagemagick" 150

# A Wine prefix of the window's own: Wine's desktop process keeps the
# display of the prefix's first program, and the other tests run theirs
# without one. Its Wine ends with the test.
export QUIBROLL_WINEPREFIX=${QUIBROLL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quibroll-wine}-window
trap 'WINEPREFIX=$QUIBROLL_WINEPREFIX TMPDIR=$QUIBROLL_WINEPREFIX/tmp wineserver -k 2>/dev/null || true; finish' EXIT
start_x_server

cat >"$work/keys.txt" <<'SCRIPT'
clock 12:00:00
wait 12s
shot instructions.png
key G
wait 2s
shot length.png
quit
SCRIPT
(cd "$work" && bounded "${runner[@]}" "$quibroll" --headless --script keys.txt) || fail "the headless run failed"

SDL_AUDIODRIVER=dummy in_background "${runner[@]}" "$quibroll" --clock 12:00:00 --scale 3 --data-dir "$work/data" \
  >"$work/game.out" 2>"$work/game.err"
game=$!
window=$(bounded xdotool search --sync --onlyvisible --name '^QuibRoll$' | head -n 1) || true
[[ -n $window ]] || fail "no window named QuibRoll came up"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH == 960 && $HEIGHT == 720 ]] || fail "the window is ${WIDTH}x$HEIGHT, not 960x720 (--scale 3)"
bounded xdotool windowfocus --sync "$window" || fail "the window cannot be given the focus"

# The pixel at the centre of each of the PC's pixels.
capture() {
  import -window "$window" "$work/window.png"
  convert "$work/window.png" -sample '320x200!' -type TrueColor "$work/$1"
}
await() {
  local picture=$1 count=""
  shows() {
    capture shown.png
    count=$(compare -metric AE "$work/shown.png" "$work/$picture" null: 2>&1) || true
    [[ $count == 0 ]] && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended early"
    return 1
  }
  until_limit shows || fail "the window never showed what the headless run shows as $picture ($count pixels differ)"
}

await instructions.png
xdotool key --clearmodifiers g
await length.png
echo "the window shows the headless run's pictures"
