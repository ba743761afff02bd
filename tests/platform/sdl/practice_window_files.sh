#!/usr/bin/env bash
# A practice in a window under SDL's dummy drivers, ended by SIGTERM once the
# window is open: the data folder's files stay byte for byte as they were and
# nothing is added beside them (no recordings/, so nothing to resume), and
# --record FILE holds a practice recording that --verify calls a practice.
#
#   practice_window_files.sh QUIBROLL_BINARY
set -euo pipefail

quibroll=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/bounded.sh" 50
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

data=$work/data
mkdir "$data"
# No QUIBSPED.DAT: the game writes its default speed at its start, into the
# practice's copies alone.
printf 'SNOW\r\n' >"$data/QUIBFLKR.DAT"
printf ' 0 \r\n' >"$data/TEMPQUIB.DAT"
printf 'ABC\r\n0:40:00\r\n 6 \r\n' >"$data/QUIBROLL.DAT"
listing() { (cd "$data" && find . -printf '%p %s\n' | sort && sha256sum ./*); }
before=$(listing)

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy in_background "$quibroll" --practice 12,D --data-dir "$data" \
  --record "$work/practice.txt" --verbose 2>"$work/err"
game=$!
# --verbose tells of the display once the window is open and the practice begins.
until_limit grep -q '^quibroll: display:' "$work/err" || fail "the window never opened: $(cat "$work/err")"
kill -TERM "$game"
status=0
ended "$game" || status=$?
[[ $status == 143 ]] || fail "SIGTERM ended the practice with status $status: $(cat "$work/err")"

[[ $(listing) == "$before" ]] || fail "the data folder changed: $(listing)"
[[ $(sed -n 2p "$work/practice.txt") == "practice 12,D" ]] || fail "not a practice recording: $(cat "$work/practice.txt")"
verify_status=0
verified=$("$quibroll" --verify "$work/practice.txt") || verify_status=$?
[[ $verify_status == 1 && $verified == *": practice (a practice of maze 12, start key D, not a course)"* ]] ||
  fail "--verify said ($verify_status): $verified"
echo "a practice left the data folder as it was and recorded itself as a practice"
