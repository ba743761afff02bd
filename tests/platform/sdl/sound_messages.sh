#!/usr/bin/env bash
# What the terminal shows when the sound cannot be opened: the game's one
# line, with the sound library's own messages (ALSA writes eight lines when
# it finds no sound card) folded into it. On a machine whose sound opens the
# terminal shows nothing at all.
#
#   sound_messages.sh QUIBROLL_BINARY
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound_test_start.sh" "$1" 45
printf 'at 1\nquit\n' >"$work/quit.txt"
for driver in alsa nowhere; do
  (cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=$driver bounded "$quibroll" --script quit.txt 2>err.txt) ||
    fail "the game failed with the sound driver $driver: $(cat "$work/err.txt")"
  lines=$(wc -l <"$work/err.txt")
  ((lines <= 1)) || fail "with $driver the terminal got $lines lines: $(cat "$work/err.txt")"
  if ((lines == 1)); then
    grep -q '^quibroll: no sound: ' "$work/err.txt" || fail "with $driver the line is not the game's: $(cat "$work/err.txt")"
  fi
  echo "$driver: $(cat "$work/err.txt")"
done
# Asked to be verbose, it says how the sound and the display are driven.
(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bounded "$quibroll" --script quit.txt --verbose 2>err.txt)
grep -q '^quibroll: sound: dummy, [0-9]* Hz, buffers of [0-9]* samples .*, latency [0-9.]* ms' "$work/err.txt" ||
  fail "--verbose does not describe the sound: $(cat "$work/err.txt")"
grep -q '^quibroll: display: [0-9.]* Hz, .*; pictures at each refresh of the display' "$work/err.txt" ||
  fail "--verbose does not describe the display: $(cat "$work/err.txt")"
grep -q '^quibroll: [0-9]* pictures in ' "$work/err.txt" || fail "--verbose does not count the pictures: $(cat "$work/err.txt")"
