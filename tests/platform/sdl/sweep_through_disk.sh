#!/usr/bin/env bash
# The hole's sweep as a window sounds it, through SDL's disk sound driver
# (every sample the device was given, in a file): every tone of it must sound
# as in the headless WAV, whole and at its pitch, in order, none lost and
# none added (tests/platform/sdl/sweep_tones.py reads the samples).
#
# Where the tones stand is the wall clock's: a busy machine that holds the
# window up longer than the sound's latency makes it reach tones after their
# samples went to the device, and they then start as soon as they can. Their
# steps to the sample on a device of any pace are the synthesizer's unit
# tests (tests/host/tone_synth_test.cpp).
#
#   sweep_through_disk.sh QUIBROLL_BINARY
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/sound_test_start.sh" "$1" 75

# The title, the instructions, a six-hole course, a key to begin, a second
# of play and the hole forfeited: its end plays the sweep, which the device
# is given six seconds to take, however far a busy machine let it fall
# behind the game.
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
wait 6s
quit
SCRIPT

mkdir "$work/headless" "$work/window"
(cd "$work/headless" && bounded "$quibroll" --headless --script ../hole.txt --wav sound.wav) ||
  fail "the headless run failed"

# A latency of 100 ms, so that a game slowed down a little (by the
# sanitizers) still gives each tone before its place: 2048-sample buffers
# (42.7 ms), and a device pace near the wall clock's (the disk driver sleeps
# whole milliseconds between buffers).
(cd "$work/window" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw SDL_DISKAUDIODELAY=43 \
  bounded "$quibroll" --script ../hole.txt --audio-latency 100 --verbose 2>../window.err) ||
  fail "the window run failed: $(cat "$work/window.err")"
grep -q 'quibroll: sound: disk, 48000 Hz, buffers of 2048 samples (42.7 ms), latency 100.0 ms' "$work/window.err" ||
  fail "--verbose did not describe the sound as asked: $(cat "$work/window.err")"
python3 "$(dirname "${BASH_SOURCE[0]}")/sweep_tones.py" "$work/headless/sound.wav" "$work/window/sound.raw"
