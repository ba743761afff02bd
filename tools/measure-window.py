#!/usr/bin/env python3
"""Measures what the windowed game costs the machine, under a real X server.

Starts Xvfb with its screen kept in a file, starts quibroll in it and, typing
with xdotool as a player would, leaves the instructions, chooses six mazes,
waits at "Press Any Key to Begin" and then plays the first hole without
steering. Prints one table:

  - the time from starting the program to the first picture on the screen
    (the screen file is watched for its first change);
  - the processor time the game used per second of wall time while it waited
    for a key, and while it played (from /proc/PID/stat, all its threads);
  - the same for the X server over the same stretches, which copies what the
    game draws to its screen;
  - the game's peak resident memory (getrusage of the ended child).

With --pacing it measures instead how the window shows the motion: the
screen is read every half millisecond for 10 s of play and each change is
timed; the game itself (--verbose) reports how long each picture waited from
the moment it was drawn to the moment it was shown, the window's share of the
steering latency.

When the machine is too busy to measure (no picture, no window, too few
changes of the screen to time), it says what it saw in one line and exits
0: it is a benchmark, and judges no time.

Needs xvfb and xdotool (bash tools/install-deps.sh xvfb xdotool) and a built
quibroll:
  cmake --preset default && cmake --build --preset default
  python3 tools/measure-window.py [--binary build/default/quibroll]
"""

import argparse
import ctypes
import mmap
import os
import re
import statistics
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")

TITLE = 8.0   # seconds from the first picture until the instructions surely wait
SETTLE = 2.0  # seconds after a key before a stretch is measured
PATIENCE = 30.0  # seconds to wait for the first picture or the window, however busy the machine

PR_SET_PDEATHSIG = 1


class NotMeasured(Exception):
    """The machine was too busy for the measurement: what was seen instead."""


def ends_with_this_script():
    """In a child about to run a program: it is killed when this script ends, however that ends."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def cpu_seconds(pid):
    """User and system time of a whole process, its ended threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def start_xvfb(workdir, screen):
    fbdir = os.path.join(workdir, "fb")
    os.mkdir(fbdir)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen}x24", "-fbdir", fbdir, "-br",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=ends_with_this_script)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("measure-window: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip(), os.path.join(fbdir, "Xvfb_screen0")


def read_screen(screen_file):
    with open(screen_file, "rb") as f:
        return f.read()


def first_change(screen_file, before, started, limit):
    """Seconds from `started` until the screen file first differs from `before`."""
    while time.monotonic() < started + limit:
        if read_screen(screen_file) != before:
            return time.monotonic() - started
        time.sleep(0.0005)
    return None


def picture_changes(screen_file, seconds):
    """The moments (s) at which the X screen changed, read every half millisecond."""
    with open(screen_file, "rb") as f:
        screen = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        before = screen[:]
        changes = []
        end = time.monotonic() + seconds
        while True:
            now = time.monotonic()
            if now >= end:
                break
            current = screen[:]
            if current != before:
                changes.append(now)
                before = current
            time.sleep(0.0005)
        screen.close()
    return changes


def pacing(changes, seconds, refresh_hz=60.0, frames_per_second=70.2):
    """Pictures a second, their intervals and, from the game's frame rate, the
    share of pictures that carry two steps of the pusher."""
    rate = len(changes) / seconds
    intervals = [(b - a) * 1000 for a, b in zip(changes, changes[1:])]
    if len(intervals) < 2:
        raise NotMeasured(f"the screen changed {len(changes)} times in {seconds:g} s of play, "
                          "too few to time its pace")
    deciles = statistics.quantiles(intervals, n=10)
    period = 1000 / refresh_hz
    # A change within a third of a refresh of the one before came between
    # refreshes: the schedule was not kept.
    off = sum(1 for i in intervals if i < period / 3)
    two = max(0.0, (frames_per_second - rate) / rate) if rate else 0.0
    return rate, statistics.median(intervals), deciles[0], deciles[-1], off, two


def cpu_per_second(pids, seconds):
    """CPU seconds per wall second of each process over the next `seconds`."""
    before = [cpu_seconds(p) for p in pids]
    t0 = time.monotonic()
    time.sleep(seconds)
    after = [cpu_seconds(p) for p in pids]
    wall = time.monotonic() - t0
    return [(a - b) / wall for a, b in zip(after, before)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default="build/default/quibroll", help="the quibroll to measure")
    parser.add_argument("--screen", default="1920x1080", help="the X screen's size (default 1920x1080)")
    parser.add_argument("--idle", type=float, default=10.0, help="seconds measured at the key prompt")
    parser.add_argument("--play", type=float, default=10.0, help="seconds measured while playing")
    parser.add_argument("--pacing", action="store_true",
                        help="measure the pictures' pace and wait instead (a 640x480 screen, --scale 1)")
    parser.add_argument("options", nargs="*", help="options for quibroll (after --), such as --scaling nearest")
    args = parser.parse_args()

    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"measure-window: no program at {binary}; build it first")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"measure-window: {tool} is missing; bash tools/install-deps.sh xvfb xdotool")

    if args.pacing:
        args.screen = "640x480"
        args.options = ["--scale", "1", "--verbose", *args.options]
    workdir = tempfile.mkdtemp(prefix="quibroll-window-")
    xvfb, display, screen_file = start_xvfb(workdir, args.screen)
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    # Without a sound card the dummy driver still runs the speaker's thread
    # at the pace of real sound.
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    game = None
    try:
        blank = read_screen(screen_file)
        started = time.monotonic()
        game = subprocess.Popen([binary, "--clock", "08:00:02", *args.options], cwd=workdir, env=env,
                                stderr=subprocess.PIPE, text=True, preexec_fn=ends_with_this_script)
        first = first_change(screen_file, blank, started, PATIENCE)
        if first is None:
            raise NotMeasured(f"nothing appeared on the screen within {PATIENCE:g} s")

        def xdotool(*words):
            try:
                return subprocess.run(["xdotool", *words], env=env, check=True, capture_output=True, text=True,
                                      timeout=PATIENCE).stdout
            except subprocess.TimeoutExpired:
                raise NotMeasured(f"xdotool {words[0]} had no answer within {PATIENCE:g} s") from None

        window = xdotool("search", "--sync", "--name", "QuibRoll").split()[0]
        xdotool("windowfocus", "--sync", window)
        time.sleep(max(0.0, started + first + TITLE - time.monotonic()))
        xdotool("key", "g")  # leaves the instructions
        time.sleep(1)
        xdotool("key", "1")  # six random mazes; then "Press Any Key to Begin"
        time.sleep(SETTLE)
        if not args.pacing:
            idle = cpu_per_second([game.pid, xvfb.pid], args.idle)
        xdotool("key", "space")
        time.sleep(SETTLE)
        if args.pacing:
            changes = picture_changes(screen_file, args.play)
        else:
            play = cpu_per_second([game.pid, xvfb.pid], args.play)
        # A hole that ended during the stretch would leave a still prompt.
        end_of_play = read_screen(screen_file)
        time.sleep(0.3)
        moving = read_screen(screen_file) != end_of_play

        game.terminate()
        _, _, usage = os.wait4(game.pid, 0)
        errors = game.stderr.read()
        if args.pacing:
            measured = pacing(changes, args.play)
    except NotMeasured as seen:
        print(f"measure-window: not measured: {seen}")
        return
    finally:
        if game is not None and game.poll() is None:
            game.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(workdir, ignore_errors=True)

    if args.pacing:
        rate, median, p10, p90, off, two = measured
        waited = re.search(r"from drawn to shown ([0-9.]+) ms on average, at most ([0-9.]+) ms "
                           r"\(from the last frame of each: ([0-9.]+) ms", errors)
        rows = [
            ("picture changes while playing", f"{rate:.1f} a second", "at least 59 on 60 Hz"),
            ("intervals: median, p10, p90", f"{median:.1f}, {p10:.1f}, {p90:.1f} ms", "16.7 ms"),
            ("changes off the schedule", f"{off}", "0"),
            ("pictures with two steps (from 70.2 frames)", f"{two * 100:.1f} %", "at most 16.7 % (1 in 6)"),
        ]
        if waited:
            rows.append(("drawn to shown, average", f"{float(waited.group(1)):.2f} ms", "half a refresh, 8.3 ms"))
            rows.append(("drawn to shown, longest", f"{float(waited.group(2)):.2f} ms", "one refresh, 16.7 ms"))
            rows.append(("last frame drawn to shown, average", f"{float(waited.group(3)):.2f} ms", "-"))
        print(f"quibroll {' '.join(args.options)}".rstrip() +
              f" in a {args.screen} Xvfb screen; {args.play:g} s playing")
        width = max(len(r[0]) for r in rows)
        print(f"{'measure':<{width}}  {'value':>22}  target")
        for name, value, target in rows:
            print(f"{name:<{width}}  {value:>22}  {target}")
        if not moving:
            print("\nthe screen stood still at the end: the hole ended before the play was measured")
        print("\nquibroll said: " + " | ".join(errors.strip().splitlines()))
        return

    rows = [
        ("first picture after start", f"{first * 1000:.0f} ms", "under 150 ms"),
        ("game CPU, waiting for a key", f"{idle[0] * 100:.2f} % of a core", "under 2 %"),
        ("game CPU, playing", f"{play[0] * 100:.2f} % of a core", "under 5 %"),
        ("peak resident memory", f"{usage.ru_maxrss / 1024:.1f} MB", "under 40 MB"),
        ("X server CPU, waiting for a key", f"{idle[1] * 100:.2f} % of a core", "-"),
        ("X server CPU, playing", f"{play[1] * 100:.2f} % of a core", "-"),
    ]
    print(f"quibroll {' '.join(args.options)}".rstrip() +
          f" in a {args.screen} Xvfb screen; {args.idle:g} s waiting, {args.play:g} s playing")
    width = max(len(r[0]) for r in rows)
    print(f"{'measure':<{width}}  {'value':>18}  target")
    for name, value, target in rows:
        print(f"{name:<{width}}  {value:>18}  {target}")
    if not moving:
        print("\nthe screen stood still at the end: the hole ended before the play was measured")
    if errors.strip():
        print("\nquibroll said: " + " | ".join(errors.strip().splitlines()))


if __name__ == "__main__":
    main()
