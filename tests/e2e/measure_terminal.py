#!/usr/bin/env python3
"""Figures for the terminal front end (a measuring script, not a test):

- the CPU a 5 s wait in drv_read_key costs;
- the bytes sent for one changed run of 20 cells, for a one-line scroll of
  the whole screen, and for the first full paint, for comparison;
- how long Esc typed alone takes to reach drv_read_key (the program shows
  the key it read, so this is from the byte typed to the screen answering).

    measure_terminal.py PROBE
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_pty import PtyProgram, cpu_seconds  # noqa: E402

ENV = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}


def measure_wait_and_bytes(probe):
    p = PtyProgram([probe, "interactive"], env=ENV)
    try:
        first = p.read_until(b"line 24 of the probe") + p.read_for()
        pid = p.process.pid
        cpu0, wall0 = cpu_seconds(pid), time.monotonic()
        p.read_for(quiet_ms=5000, limit_ms=5000)
        cpu1, wall1 = cpu_seconds(pid), time.monotonic()
        print(f"waiting in drv_read_key: {cpu1 - cpu0:.3f} s of CPU in {wall1 - wall0:.2f} s "
              f"({100 * (cpu1 - cpu0) / (wall1 - wall0):.2f}% of a core)")
        p.type(b"c")
        change = p.read_for()
        p.type(b"s")
        scroll = p.read_for()
        print(f"bytes sent: first paint {len(first)}, one 20-cell run {len(change)}, "
              f"one-line scroll of the screen {len(scroll)}")
    finally:
        p.close()


def measure_esc(probe, rounds=20):
    p = PtyProgram([probe, "keys"], env=ENV)
    times = []
    try:
        p.read_until(b"KEYS")
        p.read_for()
        for _ in range(rounds):
            p.type(b"a")
            p.read_until(b"1E61")
            p.read_for(quiet_ms=30)
            start = time.monotonic()
            p.type(b"\x1b")
            if p.read_until(b"011B", limit_ms=2000) is None:
                raise SystemExit("Esc never arrived")
            times.append((time.monotonic() - start) * 1000)
            p.read_for(quiet_ms=30)
    finally:
        p.close()
    delay = os.environ.get("ESCDELAY", "25 (default)")
    print(f"Esc alone to the screen's answer, ESCDELAY {delay}: median {statistics.median(times):.1f} ms, "
          f"max {max(times):.1f} ms over {rounds}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    probe = os.path.abspath(sys.argv[1])
    measure_wait_and_bytes(probe)
    measure_esc(probe)
