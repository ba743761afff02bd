#!/usr/bin/env python3
"""The hole's sweep as two sounds carry it: the headless WAV and the samples
a window gave its sound device. Every tone of the sweep must sound in the
window's samples, whole and at its pitch, in order, none lost and none added.

Where the tones stand on the sample line is not judged here: a window that a
busy machine holds up longer than the sound's latency reaches a tone after
its samples have gone to the device, and the tone then starts as soon as it
can, as close behind the one before as that allows. What the samples carry
does not depend on that. (The steps to the sample, on a device of any pace,
are the synthesizer's unit tests.)

  sweep_tones.py HEADLESS_WAV WINDOW_RAW

Both are 16-bit mono samples at the same rate (the WAV's 44-byte header is
skipped). Prints the sweep's tones; exit status 1 when the window's differ.
"""

import struct
import sys

TICK = 2637  # samples from one tone's start to the next in the sweep, at 48 kHz (2636 or 2637)
PITCH_TOLERANCE = 0.005  # the sweep's tones lie 2.5 % apart or more


def samples(path, header):
    with open(path, "rb") as f:
        data = f.read()[header:]
    return struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])


def islands(wave):
    """(first, end) of each run of sound between silences."""
    found, first = [], None
    for i, sample in enumerate(wave):
        if sample != 0 and first is None:
            first = i
        elif sample == 0 and first is not None:
            found.append((first, i))
            first = None
    if first is not None:
        found.append((first, len(wave)))
    return found


def pitch(wave, first, end):
    """The frequency of the square wave over [first, end), in half periods
    per sample: from its first to its last change of sign."""
    changes = [i for i in range(first + 1, end) if (wave[i] > 0) != (wave[i - 1] > 0)]
    if len(changes) < 2:
        return None
    return (len(changes) - 1) / (changes[-1] - changes[0])


def tones(wave, sweep_islands, length, full):
    """The sweep's tones as (pitch, sounding samples, whether alone in its
    island, first sample): an island holds one
    tone, or several that followed each other too closely for the level to
    fall silent between them. The level falls below full where one ends and
    rises where the next begins; tones that abut keep it full, each `length`
    samples long."""
    found = []
    for first, end in sweep_islands:
        starts = [first]
        for i in range(first + 1, end - 1):
            # The lowest point of a dip in the level inside the island.
            if abs(wave[i]) < full and abs(wave[i]) <= abs(wave[i - 1]) and abs(wave[i]) < abs(wave[i + 1]):
                starts.append(i)
        bounds = starts + [end]
        for start, stop in zip(bounds, bounds[1:]):
            count = max(1, round((stop - start) / length))
            alone = count == 1 and len(starts) == 1
            for k in range(count):
                a = start + k * (stop - start) // count
                b = start + (k + 1) * (stop - start) // count
                margin = min(60, (b - a) // 8)
                found.append((pitch(wave, a + margin, b - margin), b - a, alone, a))
    return found


def main():
    headless_path, window_path = sys.argv[1:3]
    headless = samples(headless_path, 44)
    window = samples(window_path, 0)

    # The sweep in the headless sound: the last run of islands that follow
    # each other by less than two ticks, most of them alone in a tick.
    heard = islands(headless)
    sweep = [heard[-1]]
    for island in reversed(heard[:-1]):
        if sweep[0][0] - island[0] >= 2 * TICK:
            break
        sweep.insert(0, island)
    lengths = [end - first for first, end in sweep]
    island_length = max(set(lengths), key=lengths.count)
    if len(sweep) < 30 or lengths.count(island_length) < 30:
        sys.exit(f"FAIL: no sweep in the headless sound: islands {[end - first for first, end in heard]}")
    full = max(abs(s) for s in headless)
    # An island of one tone is the tone and the level's fall after it.
    first, end = sweep[lengths.index(island_length)]
    length = next(i for i in range(end - 1, first, -1) if abs(headless[i]) == full) + 1 - first
    wanted = tones(headless, sweep, length, full)

    # The same number of tones at the end of the window's sound.
    window_islands = islands(window)
    taken, count = [], 0
    while window_islands and count < len(wanted):
        first, end = window_islands.pop()
        taken.insert(0, (first, end))
        count += max(1, round((end - first - (island_length - length)) / length))
    got = tones(window, taken, length, full)

    print(f"the sweep: {len(wanted)} tones of {length} samples, "
          f"{' '.join(f'{t[0] * 24000:.0f}' for t in wanted)} Hz")
    problems = []
    if len(got) != len(wanted):
        problems.append(f"{len(got)} tones instead of {len(wanted)}")
    for i, ((want_pitch, want_length, _, _), (got_pitch, got_length, alone, _)) in enumerate(zip(wanted, got)):
        if got_pitch is None or abs(got_pitch - want_pitch) > PITCH_TOLERANCE * want_pitch:
            shown = "none" if got_pitch is None else f"{got_pitch * 24000:.1f} Hz"
            problems.append(f"tone {i + 1} sounds at {shown}, not {want_pitch * 24000:.1f} Hz")
        # A tone alone in its island sounds exactly as long as in the WAV.
        if alone and got_length != want_length:
            problems.append(f"tone {i + 1} sounds {got_length} samples, not {want_length}")
    late = sum(1 for want, have in zip(wanted, got) if want[2] and not have[2])
    if problems:
        shown = ", ".join(f"{end - first}" for first, end in taken)
        sys.exit("FAIL: the window's sweep differs: " + "; ".join(problems) + f" (its islands: {shown})")
    print(f"the window's sound carries them all, in order, whole and at their pitch"
          f" ({late} reached late, close behind the tone before where the WAV rests)")
    # What the wall clock decides, shown and not judged: how many of the
    # steps from one tone's start to the next are the WAV's to the sample.
    pairs = [(w[3] - v[3], g[3] - f[3]) for v, w, f, g in zip(wanted, wanted[1:], got, got[1:])
             if v[2] and w[2] and f[2] and g[2]]
    even = sum(1 for want, have in pairs if want == have)
    print(f"steps between tones alone in their islands, the same to the sample as in the WAV: {even} of {len(pairs)}")


if __name__ == "__main__":
    main()
