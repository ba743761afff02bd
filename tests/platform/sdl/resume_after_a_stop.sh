#!/usr/bin/env bash
# A course played in a window under SDL's dummy drivers, stopped in the
# middle of a hole three seconds and more after its last key: killed without
# a word (SIGKILL), or by SIGTERM, SIGHUP or SIGINT. The next start resumes it
# less than a second of play before the moment it was stopped after SIGKILL,
# and at that very moment after a stop signal; the resumed window's first
# picture is the game's picture at the moment resumed, as the headless runner
# shoots it from the same recording.
#
#   resume_after_a_stop.sh QUIBROLL_BINARY
#
# Without ImageMagick it is skipped (status 77), except in CI, where it must
# be there.
set -euo pipefail

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# The test's own limit, below ctest's TIMEOUT of 240 s: a wait that reaches
# it fails the test, and the windows die with the script (setpriv).
source "$(dirname "${BASH_SOURCE[0]}")/../../support/bounded.sh" 220
if ! command -v convert >/dev/null; then
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: convert not installed (tools/install-deps.sh installs imagemagick)" >&2
    exit 1
  fi
  echo "skipped: convert not installed (Debian: imagemagick)"
  exit 77
fi

work=$(mktemp -d)
declare -A game=()
finish() {
  for pid in "${game[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The first window's script: the course begun, the pusher steered down at
# 18 s and no key after that; from 21 s on, a shot every 10 ms of play, named
# by its time in milliseconds, tells how far play had gone when it stopped.
{
  printf 'clock 08:00:00\nat 13\nkey G\nat 14\nkey 1\nat 15\nkey Space\nat 18\nkey D\n'
  for ms in $(seq 21000 10 80990); do printf 'at %d.%03d\nshot k-%d.png\n' $((ms / 1000)) $((ms % 1000)) "$ms"; done
} >"$work/window.txt"

# A time written as a recording writes it, S.NNNNNNNNN, in nanoseconds.
nanos() { echo $((10#${1%.*} * 1000000000 + 10#${1#*.})); }
# The time of the last `at` line of a recording.
last_time() { awk '$1 == "at" { t = $2 } END { print t }' "$1"; }
# A recording up to its last key, without the marks and the close after it.
keys_only() { awk '{ line[NR] = $0 } $1 == "key" { last = NR } END { for (i = 1; i <= last; i++) print line[i] }' "$1"; }
# The pixels of a picture, as the window shows it at 320 x 240 (nearest pixel).
window_pixels() { convert "$1" rgb:- | sha256sum; }
shot_pixels() { convert "$1" -sample '320x240!' rgb:- | sha256sum; }

# The first windows play at once, each in a folder of its own.
signals=(KILL TERM HUP INT)
for signal in "${signals[@]}"; do
  mkdir -p "$work/$signal/first" "$work/$signal/second" "$work/$signal/headless"
  (cd "$work/$signal/first" &&
    exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy setpriv --pdeathsig KILL -- "$quibroll" \
      --script "$work/window.txt" --data-dir "$work/$signal/data" >out 2>err) &
  game[$signal]=$!
done

for signal in "${signals[@]}"; do
  folder=$work/$signal
  reached() {
    [[ -e $folder/first/k-21000.png ]] && return 0
    kill -0 "${game[$signal]}" 2>/dev/null || fail "$signal: the first window ended early: $(cat "$folder/first/err")"
    return 1
  }
  until_limit reached || fail "$signal: the first window never reached 21 s of play"
  kill -"$signal" "${game[$signal]}"
  status=0
  wait "${game[$signal]}" 2>/dev/null || status=$?
  unset "game[$signal]"
  case $signal in
    KILL) [[ $status == 137 ]] || fail "KILL: the first window ended with status $status" ;;
    TERM) [[ $status == 143 ]] || fail "TERM: the first window ended with status $status, not 143" ;;
    HUP) [[ $status == 129 ]] || fail "HUP: the first window ended with status $status, not 129" ;;
    INT) [[ $status == 130 ]] || fail "INT: the first window ended with status $status, not 130" ;;
  esac

  # The last shot taken: play had reached it, and stopped less than 10 ms later.
  shot=$(cd "$folder/first" && ls k-*.png | sed 's/^k-//; s/\.png$//' | sort -n | tail -n 1)
  ((shot < 80990)) || fail "$signal: the window played to its last shot before the signal came"
  shot_ns=$((shot * 1000000))
  marked=$(cat "$folder/data/recordings/unfinished") || fail "$signal: the course is not marked unfinished"
  # Kept aside: the resumed session's own recording supersedes it.
  recording=$folder/stopped.txt
  cp "$folder/data/recordings/$marked" "$recording"
  resumed_ns=$(nanos "$(last_time "$recording")")
  if [[ $signal == KILL ]]; then
    [[ $(tail -n 1 "$recording") =~ ^at\ [0-9]+\.[0-9]{9}$ ]] || fail "KILL: the recording ends with $(tail -n 1 "$recording")"
    ((resumed_ns > shot_ns - 1000000000)) ||
      fail "KILL: the recording stands at $resumed_ns ns, a second or more before play stopped ($shot ms)"
  else
    [[ $(tail -n 1 "$recording") == quit ]] || fail "$signal: the recording does not end with quit"
    ((resumed_ns >= shot_ns)) || fail "$signal: the recording ends at $resumed_ns ns, before play stopped ($shot ms)"
  fi
  ((resumed_ns < shot_ns + 100000000)) || fail "$signal: the recording runs ahead of play: $resumed_ns ns, $shot ms"

  # The next start resumes it; its pictures are saved as they are shown.
  (cd "$folder/second" &&
    exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 setpriv --pdeathsig KILL -- \
      "$quibroll" --data-dir "$folder/data" --scale 1 --scaling nearest >out 2>err) &
  game[$signal]=$!
  shown() {
    grep -q 'the game is yours' "$folder/second/err" && [[ -e $folder/second/SDL_window1-00000002.bmp ]] && return 0
    kill -0 "${game[$signal]}" 2>/dev/null || fail "$signal: the resumed window ended early: $(cat "$folder/second/err")"
    return 1
  }
  until_limit shown || fail "$signal: the resumed window showed no game: $(cat "$folder/second/err")"
  kill -TERM "${game[$signal]}"
  status=0
  wait "${game[$signal]}" || status=$?
  unset "game[$signal]"
  [[ $status == 143 ]] || fail "$signal: the resumed window ended with status $status: $(cat "$folder/second/err")"
  grep -q "resuming the course left unfinished in .*$marked" "$folder/second/err" ||
    fail "$signal: the second start did not resume: $(cat "$folder/second/err")"
  [[ -e $folder/second/SDL_window1-00000001.bmp ]] || fail "$signal: the resumed window showed no picture"

  # The same recording headless, shot where it ends, and a second before.
  {
    grep -v '^quit$' "$recording"
    echo "shot there.png"
    echo quit
  } >"$folder/there.txt"
  keys_only "$recording" >"$folder/before.txt"
  printf 'at %d.%09d\nshot before.png\nquit\n' $(((resumed_ns - 1000000000) / 1000000000)) \
    $(((resumed_ns - 1000000000) % 1000000000)) >>"$folder/before.txt"
  (cd "$folder/headless" && "$quibroll" --headless --script ../there.txt --data-dir . &&
    "$quibroll" --headless --script ../before.txt --data-dir "$folder/headless-before") ||
    fail "$signal: the headless replay failed"
  first=$(window_pixels "$folder/second/SDL_window1-00000001.bmp")
  [[ $first == "$(shot_pixels "$folder/headless/there.png")" ]] ||
    fail "$signal: the resumed window's first picture is not the game at $resumed_ns ns"
  [[ $first != "$(shot_pixels "$folder/headless/before.png")" ]] ||
    fail "$signal: the game a second earlier looks the same: the pictures prove nothing"
  echo "$signal: stopped $shot ms into the session, resumed at $resumed_ns ns, its first picture the game's there"
done
echo "every stop resumed where it should"
