#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Must match kKeys and kWaits in fuzz_game.cpp.
KEYS = ["E", "D", "S", "F", "E", "D", "S", "F", "e", "d", "s", "f", "O", "P", "H", "T", "N", "B", "I", "Q", "+",
        "Y", "C", "G", "g", "1", "2", "3", "4", "5", "A", "Z", "n", "y", "q", "0", "9", "-", "Space", "Enter",
        "Esc", "Backspace", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Ins", "Del",
        "F1", "F10", "#", ","]
WAITS = {"0": 0, "tick": 2, "3t": 4, "0.3s": 5, "1s": 6, "2s": 8, "5s": 9, "10s": 10, "20s": 11, "1m": 12,
         "3m": 13, "8m": 14, "30m": 15}


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def record(initials, time, mazes):
    return f"{initials},{time}, {mazes} \r\n".encode()


def data_files(name, present, scores=b"", speed=b"", sound=b""):
    write("data_files", name, bytes([present]) + struct.pack("<HH", len(scores), len(speed)) + scores + speed + sound)


def game(name, steps):
    data = b""
    for key, wait in steps:
        data += bytes([KEYS.index(key), WAITS[wait]])
    write("game", name, data)


EMPTY = record("---", "0:00:00", 0)
TABLE = record("ABC", "0:12:34", 6) + record("XYZ", "0:30:00", 12) + EMPTY * 3
data_files("all-written", 0b1111, TABLE, b" 2280 \r\n", b" 1 \r\n")
data_files("none", 0)
data_files("empty-files", 0b0111)
data_files("scores-cut-short", 0b0011, TABLE[:40], b" 85 \r\n")
data_files("scores-long", 0b0011, TABLE * 3, b"-1 \r\n")
data_files("scores-quoted", 0b0011, b'"A,B","0:01:00", 6 \r\n' + EMPTY * 4, b" 300 \r\n")
data_files("speed-garbage", 0b0010, b"", b"fast\r\n")
data_files("speed-out-of-range", 0b0010, b"", b" 99999 \r\n")
data_files("sound-binary", 0b0110, b"", b" 2280 \r\n", bytes(range(256)))

START = [("g", "1s"), ("1", "1s"), ("Space", "1s")]
game("six-holes-run-out", START + [("E", "8m"), ("Space", "1s")] * 6 + [("A", "1s"), ("B", "0"), ("C", "0"),
                                                                           ("Y", "1s")])
game("forfeits", START + [("N", "2s"), ("Y", "1s"), ("Space", "1s")] * 6 + [("Y", "1s"), ("2", "1s")])
game("menus", START + [("O", "1s"), ("1", "0.3s"), ("4", "0.3s"), ("P", "2s"), ("A", "1s"), ("H", "1s"),
                       ("B", "1s"), ("I", "1s"), ("Down", "0"), ("PgDn", "0"), ("G", "0"), ("T", "1s"),
                       ("+", "5s"), ("O", "1s"), ("2", "0.3s"), ("Y", "0.3s"), ("Q", "1s"), ("C", "1s"),
                       ("Q", "1s"), ("N", "1s"), ("1", "1s"), ("Space", "1s"), ("Q", "5s"), ("Q", "1s"),
                       ("Space", "1s")])
game("speed-run-wild", START + [("O", "1s"), ("1", "0.3s"), ("1", "0.3s"), ("O", "1s"), ("1", "0.3s"),
                                ("1", "0.3s"), ("S", "1s"), ("N", "1s"), ("Y", "1s")])

write("script", "keys", b"clock 23:59:58\nwait 10s\nkey g\nwait 1s\nkey 1\nat 12.5\nkey Space\nkey #\n"
                        b"wait 18t\nkey F10\nwait 300ms\nkey PgDn\nshot a.png\ndump b.txt\nquit\n")
write("script", "comments", b"# a comment\n\n   wait 2.5s   # and another\r\nkey Esc\n")
write("script", "bad", b"wait 1.0000000001s\nat 5\nat 4\n")


def forfeited_course(clock="08:00:00"):
    """A six-hole course, each hole steered once and forfeited, as a recording."""
    lines = ["# quibroll 1.0.0", f"clock {clock}", "file QUIBSPED.DAT 2032323830200d0a",
             "file QUIBROLL.DAT absent", "at 12", "key G", "at 14", "key 1"]
    t = 16.0
    for hole in range(6):
        for key, after in (("Space", 3), ("F", 2 + hole), ("N", 1), ("Y", 4)):
            lines += [f"at {t:.1f}", f"key {key}"]
            t += after
        if hole < 5:
            lines += [f"at {t:.1f}", "key Space"]
            t += 2
    lines += [f"at {t:.1f}", "key N", f"at {t + 2:.1f} 2", "key Space"]
    return ("\n".join(lines) + "\n").encode()


def with_marks(recording, closed_after=None):
    """The recording as the window writes it: a mark of the emulated time a
    second of play after each line, and, when closed, its close."""
    lines, last = [], 0.0
    for line in recording.decode().splitlines():
        words = line.split()
        if words and words[0] == "at":
            t = float(words[1])
            while t - last >= 1.014:
                last += 1.0 + 0.014
                lines.append(f"at {last:.9f}")
            last = t
        lines.append(line)
    lines += [f"at {last + 1.5:.9f}", f"at {last + 2.6:.9f}"]
    if closed_after is not None:
        lines += [f"at {last + 2.6 + closed_after:.9f}", "quit"]
    return ("\n".join(lines) + "\n").encode()


write("script", "recording", forfeited_course())
write("script", "marked", with_marks(forfeited_course(), closed_after=0.3))
write("recording", "marked", with_marks(forfeited_course()))
write("recording", "forfeited", forfeited_course())
write("recording", "truncated", forfeited_course()[:300])
write("recording", "hostile", b"# quibroll 1.0.0\nfile TEMPQUIB.DAT 2031200d0a\nfile QUIBFLKR.DAT empty\n"
                              b"at 12\nkey G\nshot ../x.png\ndump /tmp/quibroll-fuzz-dump\nat 14 3\nkey 2\nquit\n")
