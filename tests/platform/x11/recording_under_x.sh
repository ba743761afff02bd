#!/usr/bin/env bash
# A course played in a real window on a real X server (Xvfb), keys typed
# through the X server (XTEST, by xdotool): its recording in recordings/ of
# the data folder verifies headless, in another folder that holds other
# files, to the holes the window played, the same files and the same last
# screen; and a course whose window was stopped in the middle is resumed at
# the next start and verifies whole.
#
#   recording_under_x.sh QUIBROLL_BINARY
#
# Without Xvfb, xdotool or ImageMagick it is skipped (status 77), except in
# CI, where they must be there.
set -euo pipefail

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh" "xdotool compare" "xvfb, xdotool, imagemagick" 220

start_x_server

# Starts the game in a window on the data folder $1 and waits for the window
# titled $2.
start() {
  SDL_AUDIODRIVER=dummy in_background "$quibroll" --clock 08:00:00 --scale 1 --data-dir "$1" \
    >"$work/game.out" 2>"$work/game.err"
  game=$!
  window=$(bounded xdotool search --sync --onlyvisible --name "$2" | head -n 1) || true
  [[ -n $window ]] || fail "no window named $2 came up"
  bounded xdotool windowfocus --sync "$window" || fail "the window cannot be given the focus"
}
press() {
  kill -0 "$game" 2>/dev/null || fail "the game ended early"
  xdotool key --clearmodifiers "$1"
  sleep "$2"
}
# The title's wait, the instructions, six holes, then the first hole of
# the course: the sound off (no sweeps to wait for), steered and forfeited.
begin_course() {
  sleep 13
  press g 1
  press 1 1
  press space 1
  press t 1.6
}
forfeit_hole() {
  press f 0.6
  press n 0.5
  press y 1
}
next_hole() {
  press space 1.2
  press space 0.8
}
# The JSON field $2 of the verification $1.
field() { grep -o "\"$2\":[^,]*" <<<"$1" | head -n 1 | cut -d: -f2- | tr -d '"'; }

# --- A whole course, recorded as it is played. ---
start "$work/data" '^QuibRoll$'
begin_course
forfeit_hole
for _ in 2 3 4 5 6; do next_hole; forfeit_hole; done
sleep 1.5
press F12 1  # the course end with the best scores, at the another-game prompt
press n 1.2
press space 0
ended "$game" || fail "the game did not end well"
game=""

recordings=("$work"/data/recordings/*.txt)
((${#recordings[@]} == 1)) || fail "not one recording in recordings/: ${recordings[*]}"
recording=${recordings[0]}
[[ $(basename "$recording") =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.txt$ ]] || fail "the recording is named $(basename "$recording")"
[[ $(head -n 1 "$recording") == "# quibroll $("$quibroll" --version | cut -d' ' -f2)" ]] || fail "no version header"
grep -qx 'file QUIBSPED.DAT absent' "$recording" || fail "the recording does not hold the files at the start"
[[ ! -e $work/data/recordings/unfinished ]] || fail "a finished course is still marked unfinished"
shot=$(grep -o 'saved as .*' "$work/game.err" | cut -d' ' -f3)
[[ -f $shot ]] || fail "no screenshot of the course end"

# Another folder, with other files in it.
mkdir -p "$work/other" "$work/again"
for folder in "$work/other" "$work/again"; do
  printf 'XYZ,0:00:01, 6 \r\n' >"$folder/QUIBROLL.DAT"
  printf ' 1 \r\n' >"$folder/QUIBSPED.DAT"
  echo mine >"$folder/notes.txt"
done
proof=$(cd "$work/other" && bounded "$quibroll" --verify "$recording" --json) || fail "the recording does not verify: $proof"
[[ $(field "$proof" result) == finished ]] || fail "not finished: $proof"
[[ $(field "$proof" course) == 6 && $(field "$proof" forfeits) == 6 ]] || fail "not six forfeited holes: $proof"
[[ $(grep -o '"forfeit":true' <<<"$proof" | wc -l) == 6 ]] || fail "the holes are not the six played: $proof"
for time in $(grep -o '"time":"[^"]*"' <<<"$proof" | cut -d'"' -f4); do
  [[ $time =~ ^0:00:0[1-9]$ ]] || fail "a hole of $time, not the seconds the window played: $proof"
done
again=$(cd "$work/again" && bounded "$quibroll" --verify - --json <"$recording")
[[ $again == "$proof" ]] || fail "two verifications differ: $proof / $again"
[[ -z $(ls "$work/other" | grep -v -e QUIBROLL.DAT -e QUIBSPED.DAT -e notes.txt) ]] || fail "--verify wrote into its folder"
[[ $(cat "$work/other/QUIBSPED.DAT") == " 1 "$'\r' ]] || fail "--verify changed a file of its folder"

# The same files and the same last screen, played headless from the recording.
{
  sed '$d' "$recording" | sed '$d' | sed '$d' | sed '$d'  # up to the another-game prompt's N
  tail -n 4 "$recording" | head -n 1
  echo "shot end.png"
  tail -n 3 "$recording"
} >"$work/replay.txt"
(cd "$work/again" && bounded "$quibroll" --headless --script "$work/replay.txt" --data-dir "$work/again") ||
  fail "the headless replay failed"
for file in QUIBROLL.DAT QUIBSPED.DAT QUIBFLKR.DAT TEMPQUIB.DAT; do
  if [[ -e $work/data/$file ]]; then
    cmp -s "$work/data/$file" "$work/again/$file" || fail "$file differs after the headless replay"
  else
    [[ ! -e $work/again/$file ]] || fail "$file is left after the headless replay, not after the window"
  fi
done
count=$(compare -metric AE "$shot" "$work/again/end.png" null: 2>&1) || true
[[ $count == 0 ]] || fail "the last screen differs from the window's in $count pixels"

# --- The recording watched with the playback keys, which never reach the game. ---
SDL_AUDIODRIVER=dummy in_background "$quibroll" --replay "$recording" --scale 1 --data-dir "$work/watch" \
  >"$work/game.out" 2>"$work/game.err"
game=$!
window=$(bounded xdotool search --sync --onlyvisible --name '^QuibRoll replay - .* - 1x$' | head -n 1) || true
[[ -n $window ]] || fail "no replay window came up"
bounded xdotool windowfocus --sync "$window" || fail "the replay window cannot be given the focus"
titled() { [[ $(xdotool getwindowname "$window") =~ $1 ]]; }
title_becomes() {
  until_limit titled "$1" || fail "the replay's title is $(xdotool getwindowname "$window"), not $1"
}
press plus 0
title_becomes ' - 2x$'
press space 0
title_becomes ' - paused '
press n 0
title_becomes ' - hole 1 - paused '
kill -TERM "$game"
ended "$game" || true
game=""
[[ ! -e $work/watch ]] || fail "the replay wrote into the data folder"

# --- A course stopped in the middle, and resumed. ---
start "$work/resume" '^QuibRoll$'
begin_course
forfeit_hole
next_hole
press f 0.5
kill -TERM "$game"
ended "$game" || true
game=""
marked=$(cat "$work/resume/recordings/unfinished") || fail "the course under way is not marked unfinished"
start "$work/resume" '^QuibRoll \(resumed\)$'
grep -q "resuming the course left unfinished in .*$marked" "$work/game.err" || fail "the start does not say it resumes"
press n 0.5
press y 1
for _ in 3 4 5 6; do next_hole; forfeit_hole; done
sleep 1.5
press n 1.2
press space 0
ended "$game" || fail "the resumed game did not end well"
game=""
[[ ! -e $work/resume/recordings/$marked ]] || fail "the unfinished recording was not superseded"
resumed=("$work"/resume/recordings/*.txt)
((${#resumed[@]} == 1)) || fail "not one recording after the resume: ${resumed[*]}"
grep -q "^# resumed from $marked" "${resumed[0]}" || fail "the new recording does not say what it resumed"
proof=$(bounded "$quibroll" --verify "${resumed[0]}" --json) || fail "the resumed course does not verify: $proof"
[[ $(field "$proof" course) == 6 && $(field "$proof" forfeits) == 6 ]] || fail "not six forfeited holes: $proof"
echo "1 passed, 0 failed"
