#!/usr/bin/env bash
# The hole's sweep as a window sounds it, through SDL's disk sound driver
# (every sample the device was given, in a file): its tones must step exactly
# as in the headless WAV, to the sample, wherever the device's buffers began.
#
#   sweep_through_disk.sh QUIBROLL_BINARY
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound_test_start.sh" "$1"

# The title, the instructions, a six-hole course, a key to begin, a second
# of play and the hole forfeited: its end plays the sweep.
cat >"$work/hole.txt" <<'SCRIPT'
clock 12:00:00
wait 11s
key G
wait 1s
key 1
wait 1s
key Space
wait 1s
key N
wait 500ms
key Y
wait 3500ms
quit
SCRIPT

# The distances between the starts of the sounds after silence, one a line.
steps() {
  od -An -v -td2 -w2 | awk '{ if ($1 != 0 && previous == 0) { if (n++) print NR - start; start = NR } previous = $1 }'
}

mkdir "$work/headless" "$work/window"
(cd "$work/headless" && "$quibroll" --headless --script ../hole.txt --wav sound.wav) || fail "the headless run failed"
tail -c +45 "$work/headless/sound.wav" | steps >"$work/headless.steps"

# A latency of 100 ms, so that a game slowed down (by the sanitizers, or a
# busy machine) still gives each tone before its place: 2048-sample buffers
# (42.7 ms), and a device pace near the wall clock's (the disk driver sleeps
# whole milliseconds between buffers).
(cd "$work/window" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw SDL_DISKAUDIODELAY=43 \
  "$quibroll" --script ../hole.txt --audio-latency 100 --verbose 2>../window.err) ||
  fail "the window run failed: $(cat "$work/window.err")"
grep -q 'quibroll: sound: disk, 48000 Hz, buffers of 2048 samples (42.7 ms), latency 100.0 ms' "$work/window.err" ||
  fail "--verbose did not describe the sound as asked: $(cat "$work/window.err")"
steps <"$work/window/sound.raw" >"$work/window.steps"

# The sweep: 36 tones a timer tick apart (2636 or 2637 samples at 48 kHz),
# the same to the sample. (The other distances follow the keys, which come
# at other frames in a window.)
sweep() { grep -E '^263[67]$' "$1" || true; }
sweep "$work/headless.steps" >"$work/headless.sweep"
sweep "$work/window.steps" >"$work/window.sweep"
[[ $(wc -l <"$work/headless.sweep") -ge 30 ]] ||
  fail "no sweep in the headless sound: $(tr '\n' ' ' <"$work/headless.steps")"
cmp -s "$work/headless.sweep" "$work/window.sweep" ||
  fail "the window's sweep steps $(tr '\n' ' ' <"$work/window.steps"), the headless one $(tr '\n' ' ' <"$work/headless.steps")"
echo "the sweep's $(wc -l <"$work/window.sweep") steps through the disk driver match the headless WAV to the sample"
