#!/usr/bin/env bash
# The game in a real window on a real X server (Xvfb): keys typed through the
# X server's keyboard (XTEST, by xdotool), the F12 screenshot, and a capture
# of the window itself as the X server holds it. Both must show what a
# headless run shows for the same keys: the same screens on the way, and the
# same maze once the hole has begun (the ball and the pusher may stand
# elsewhere, as the keys come at other moments).
#
#   window_under_x.sh QUIBROLL_BINARY
#
# Without Xvfb, xdotool or ImageMagick it is skipped (status 77), except in
# CI, where they must be there.
set -euo pipefail

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh" "xdotool xprop import convert compare" "xvfb, xdotool, x11-utils, imagemagick" 100

# What a headless run shows for the same keys, one picture for each screen.
cat >"$work/keys.txt" <<'SCRIPT'
clock 12:00:00
wait 12s
shot instructions.png
key G
wait 2s
shot length.png
key 1
wait 3s
shot begin.png
key Space
wait 1s
shot playing.png
quit
SCRIPT
(cd "$work" && bounded "$quibroll" --headless --script keys.txt) || fail "the headless run failed"

# An X server of our own on a free display.
start_x_server

SDL_AUDIODRIVER=dummy in_background "$quibroll" --clock 12:00:00 --scale 3 --data-dir "$work/data" \
  >"$work/game.out" 2>"$work/game.err"
game=$!
window=$(bounded xdotool search --sync --onlyvisible --name '^QuibRoll$' | head -n 1) || true
[[ -n $window ]] || fail "no window named QuibRoll came up"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $WIDTH == 960 && $HEIGHT == 720 ]] || fail "the window is ${WIDTH}x$HEIGHT, not 960x720 (--scale 3)"
# The window carries the game's icon, 64 x 64, for the desktop to show.
# (It is set just after the window appears.)
has_icon() {
  # All of xprop's answer is read: cut short by a pipe, xprop would die of
  # SIGPIPE and the pipeline fail.
  icon=$(xprop -id "$window" _NET_WM_ICON 2>&1) || true
  icon=${icon:0:200}
  [[ $icon == *"Icon (64 x 64)"* || $icon == *"= 64, 64,"* ]]
}
until_limit has_icon || fail "the window has no icon of its own: $icon"
# No window manager gives the focus: the keys go where the X server's focus is.
bounded xdotool windowfocus --sync "$window" || fail "the window cannot be given the focus"

# The window as the X server holds it, brought down to the PC's 320 x 200 by
# taking the pixel at the centre of each of the PC's pixels.
capture() {
  import -window "$window" "$work/window.png"
  convert "$work/window.png" -sample '320x200!' -type TrueColor "$work/$1"
}

# How many pixels two pictures of 320 x 200 differ in, above the status row
# (which holds the hole clock) when asked.
differing() {
  local a=$1 b=$2 area=${3:-320x200+0+0}
  convert "$a" -crop "$area" +repage "$work/a.png"
  convert "$b" -crop "$area" +repage "$work/b.png"
  local count
  count=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1) || true
  [[ $count =~ ^[0-9]+$ ]] || fail "cannot compare $(basename "$a") with $(basename "$b"): $count"
  echo "$count"
}

# Waits until the window shows the headless run's picture of the same screen.
await() {
  local picture=$1 count=""
  shows() {
    capture shown.png
    count=$(differing "$work/shown.png" "$work/$picture")
    [[ $count == 0 ]] && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended early"
    return 1
  }
  until_limit shows || fail "the window never showed what the headless run shows as $picture ($count pixels differ)"
}

press() { xdotool key --clearmodifiers "$1"; }

await instructions.png
press g
await length.png
press 1
await begin.png
press space
sleep 1
press F12

# The screenshot: named for the local time, in the data folder, and said so.
screenshots() { grep -c 'screenshot saved as' "$work/game.err" || true; }
more_screenshots_than() { (($(screenshots) > $1)); }
until_limit more_screenshots_than 0 || fail "the game did not say it saved a screenshot"
line=$(grep 'screenshot saved as' "$work/game.err")
shot=${line#quibroll: screenshot saved as }
[[ $(dirname "$shot") == "$work/data" ]] || fail "the screenshot went to $(dirname "$shot"), not the data folder"
[[ $(basename "$shot") =~ ^quibroll-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "the screenshot is named $(basename "$shot")"
[[ -f $shot ]] || fail "$shot was not written"
[[ $(identify -format '%wx%h' "$shot") == 320x200 ]] || fail "the screenshot is not 320 x 200"
capture playing-window.png

# While the hole runs, the ball and the pusher move: up to four squares of
# 8 x 8 may differ between two pictures of the same maze. Another maze
# differs in thousands of pixels.
limit=256
maze=320x176+0+0
for picture in "$shot" "$work/playing-window.png"; do
  count=$(differing "$picture" "$work/playing.png" "$maze")
  ((count <= limit)) || fail "$(basename "$picture") shows another maze than the headless run ($count pixels differ)"
done
count=$(differing "$shot" "$work/playing-window.png" "$maze")
((count <= limit)) || fail "the screenshot and the window differ in $count pixels"
kill -0 "$game" 2>/dev/null || fail "the game ended"

# Full screen with no window manager to ask: the window itself covers the
# X screen (1280 x 1024) and shows the same play, and F11 gives the window
# back as it was.

# The size of the window becoming WIDTHxHEIGHT.
sized() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ ${WIDTH}x$HEIGHT == "$1" ]]
}
await_size() { until_limit sized "$1"; }
press F11
await_size 1280x1024 || fail "in full screen the window is ${WIDTH}x$HEIGHT at $X,$Y, not the whole 1280x1024 screen"
[[ $X == 0 && $Y == 0 ]] || fail "in full screen the window stands at $X,$Y, not 0,0"
# The picture laid out afresh for the whole screen, in its 4:3 frame: what
# the window shows against the game's own screenshot of the same moment
# (the hole goes on meanwhile, and may even end).
for _ in $(seq 10); do
  saved=$(screenshots)
  press F12
  until_limit more_screenshots_than "$saved" || fail "the game did not say it saved a screenshot in full screen"
  capture full-screen.png
  convert "$work/window.png" -crop 1280x960+0+32 +repage -sample '320x200!' -type TrueColor "$work/full-screen.png"
  shot=$(grep 'screenshot saved as' "$work/game.err" | tail -n 1)
  shot=${shot#quibroll: screenshot saved as }
  count=$(differing "$work/full-screen.png" "$shot")
  ((count <= limit)) && break
  sleep 0.3
done
((count <= limit)) || fail "in full screen the window does not show the game's screen ($count pixels differ)"
press F11
await_size 960x720 || fail "back from full screen the window is ${WIDTH}x$HEIGHT, not 960x720"
echo "1 passed, 0 failed"
