#!/usr/bin/env python3
"""Figures for the whole program on a pseudo-terminal of 80x25 with
TERM=xterm-256color (a measuring script, not a test):

- the bytes written to the terminal for moving a menu's highlight one item,
  for scrolling the text viewer one line and one page, and how long Esc takes
  to make the screen answer; the same jobs done by dialog and whiptail when
  they are installed;
- CPU time against wall time over a whole scripted run on examples/demo and
  on a generated directory of 200 files, and the CPU a wait for a key costs;
- over the include scan of a generated directory of 2,000 files (its status
  box animates for every file): the wake-ups a second (the context switches
  of the process) and the share of a core.

    tools/measure_program.py BRAXOL [DEMO_DIR] [--scan-only] [--scan-files N]
"""

import os
import select
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from e2e_pty import PtyProgram, cpu_seconds  # noqa: E402

ENV = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
# Cursor keys as xterm sends them, in application mode once a program asked
# for it (smkx) and in normal mode otherwise.
DOWN = {False: b"\x1b[B", True: b"\x1bOB"}
UP = {False: b"\x1b[A", True: b"\x1bOA"}
PGDN = b"\x1b[6~"
ESC = b"\x1b"
ENTER = b"\r"


class Program(PtyProgram):
    def __init__(self, args, cwd=None):
        old = os.getcwd()
        if cwd:
            os.chdir(cwd)
        try:
            super().__init__(args, env=ENV)
        finally:
            os.chdir(old)

    @property
    def app_keys(self):
        return b"\x1b[?1h" in self.output

    def settle(self, quiet_ms=300):
        return self.read_for(quiet_ms=quiet_ms, limit_ms=10000)

    def expect(self, needle, limit_ms=10000):
        got = self.read_until(needle, limit_ms=limit_ms)
        if got is None:
            raise SystemExit(f"{needle!r} never came")
        return got + self.settle()

    def bytes_for(self, key, rounds=5):
        """The median count of bytes the program writes in answer to key."""
        counts = []
        for _ in range(rounds):
            self.type(key)
            counts.append(len(self.settle(quiet_ms=200)))
        return int(statistics.median(counts))

    def reaction_ms(self, key, limit_ms=3000):
        """Milliseconds from typing key to the first byte written in answer."""
        start = time.monotonic()
        self.type(key)
        while (time.monotonic() - start) * 1000 < limit_ms:
            ready, _, _ = select.select([self.master], [], [], 0.001)
            if ready:
                return (time.monotonic() - start) * 1000
        return None

    def end(self, timeout=10):
        """Waits for the exit: (status, user + system CPU seconds of the whole run)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                return self.process.returncode, usage.ru_utime + usage.ru_stime
            self.read_for(quiet_ms=20, limit_ms=50)
        raise SystemExit("the program did not end")


def write_text(path):
    """300 lines of 20 to 68 letters and blanks, no two alike, so that a scroll
    cannot be sent as a few changed digits."""
    seed = 12345
    with open(path, "w") as f:
        for i in range(300):
            seed = (seed * 1103515245 + 12345) % 2**31
            words = []
            for _ in range(4 + seed % 8):
                seed = (seed * 1103515245 + 12345) % 2**31
                words.append("".join(chr(97 + (seed >> k) % 26) for k in range(3 + seed % 6)))
            f.write(f"{i:03d} {' '.join(words)}"[:68] + "\n")


def braxol_figures(braxol, work):
    os.mkdir(os.path.join(work, "text"))
    write_text(os.path.join(work, "text", "text.c"))
    p = Program([braxol], cwd=os.path.join(work, "text"))
    p.expect(b"MAKE INFORMATION PANEL")
    pid = p.process.pid
    cpu0, wall0 = cpu_seconds(pid), time.monotonic()
    p.read_for(quiet_ms=3000, limit_ms=3000)
    idle = (cpu_seconds(pid) - cpu0) / (time.monotonic() - wall0)
    p.type(ESC)
    p.expect(b"SELECT ONE")
    # Down then Up: the highlight moves one item each time.
    moves = []
    for _ in range(3):
        for key in (DOWN[p.app_keys], UP[p.app_keys]):
            p.type(key)
            moves.append(len(p.settle(quiet_ms=200)))
    menu = int(statistics.median(moves))
    p.type(ENTER)
    p.expect(b"INSTRUCTIONS FOR TEXT.C")
    p.type(b"v" + ENTER)
    p.expect(b"018 ")
    line = p.bytes_for(DOWN[p.app_keys])
    page = p.bytes_for(PGDN, rounds=1)
    escs = []
    for _ in range(5):
        ms = p.reaction_ms(ESC)
        p.settle()
        escs.append(ms)
        p.type(b"v" + ENTER)  # back into the viewer
        p.settle()
    p.type(ESC)
    p.settle()
    return {"idle_cpu": idle, "menu": menu, "line": line, "page": page,
            "esc_ms": statistics.median(escs), "process": p}


def scripted_run(braxol, directory, answers, pace=0.15):
    """A whole run typed at a human pace: (wall seconds, CPU seconds, status)."""
    p = Program([braxol], cwd=directory)
    start = time.monotonic()
    p.expect(b"MAKE INFORMATION PANEL")
    for key in [ESC, ENTER] + answers + [ESC, ESC]:
        time.sleep(pace)
        p.type(key)
        p.read_for(quiet_ms=30, limit_ms=2000)
    status, cpu = p.end(timeout=60)
    wall = time.monotonic() - start
    p.close()
    return wall, cpu, status


def wake_ups(pid):
    """The times the process has left the processor so far (it slept or was preempted)."""
    counts = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            name, _, value = line.partition(":")
            counts[name] = value.strip()
    return int(counts["voluntary_ctxt_switches"]) + int(counts["nonvoluntary_ctxt_switches"])


def scan_figures(braxol, directory):
    """From ACCEPT THIS on the panel to the first file question, which the
    scan of every file comes before: (seconds, wake-ups a second, CPU share)."""
    p = Program([braxol], cwd=directory)
    try:
        p.expect(b"MAKE INFORMATION PANEL")
        p.type(ESC)
        p.expect(b"SELECT ONE")
        pid = p.process.pid
        woke0, cpu0, wall0 = wake_ups(pid), cpu_seconds(pid), time.monotonic()
        p.type(ENTER)
        if p.read_until(b"INSTRUCTIONS FOR", limit_ms=1800 * 1000) is None:
            raise SystemExit("the scan did not end")
        woke1, cpu1, wall1 = wake_ups(pid), cpu_seconds(pid), time.monotonic()
    finally:
        p.close()
    wall = wall1 - wall0
    return wall, (woke1 - woke0) / wall, (cpu1 - cpu0) / wall


def make_tree(root, files=200):
    os.makedirs(root)
    for i in range(files // 2):
        with open(os.path.join(root, f"m{i:03d}.h"), "w") as f:
            f.write(f"int m{i:03d}(int);\n")
        with open(os.path.join(root, f"m{i:03d}.c"), "w") as f:
            f.write(f'#include <stdio.h>\n#include "m{i:03d}.h"\nint m{i:03d}(int x) {{ return x + {i}; }}\n')


def other_figures(name, menu_cmd, text_cmd):
    """The same jobs done by dialog or whiptail, their text boxes sized to show
    19 rows of 70 columns as BRAXOL's viewer does."""
    p = Program(menu_cmd)
    p.expect(b"SELECT ONE")
    moves = []
    for _ in range(3):
        for key in (DOWN[p.app_keys], UP[p.app_keys]):
            p.type(key)
            moves.append(len(p.settle(quiet_ms=200)))
    p.close()
    p = Program(text_cmd)
    p.settle(quiet_ms=500)
    line = p.bytes_for(DOWN[p.app_keys])
    page = p.bytes_for(PGDN, rounds=1)
    esc = p.reaction_ms(ESC)
    p.close()
    return {"menu": int(statistics.median(moves)), "line": line, "page": page, "esc_ms": esc}


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: measure_program.py BRAXOL [DEMO_DIR] [--scan-only] [--scan-files N]")
    args = sys.argv[1:]
    scan_only = "--scan-only" in args
    if scan_only:
        args.remove("--scan-only")
    scan_files = 2000
    if "--scan-files" in args:
        at = args.index("--scan-files")
        scan_files = int(args[at + 1])
        del args[at:at + 2]
    braxol = os.path.abspath(args[0])
    demo = os.path.abspath(args[1] if len(args) > 1 else os.path.join(HERE, "..", "examples", "demo"))

    work = tempfile.mkdtemp(prefix="braxol-measure-")
    if not scan_only:
        other_runs(braxol, demo, work)
    tree = os.path.join(work, "scan")
    make_tree(tree, files=scan_files)
    wall, woken, cpu = scan_figures(braxol, tree)
    print(f"scan of {scan_files} files: {wall:.1f} s, {woken:.0f} wake-ups a second, "
          f"{100 * cpu:.2f}% of a core")
    shutil.rmtree(work, ignore_errors=True)


def other_runs(braxol, demo, work):
    figures = braxol_figures(braxol, work)
    figures["process"].close()
    rows = [("braxol", figures)]
    text = os.path.join(work, "text.txt")
    write_text(text)
    for tool, menu, box in (
        ("dialog", ["dialog", "--menu", "SELECT ONE", "10", "34", "3", "1", "ACCEPT THIS", "2", "TRY AGAIN",
                    "3", "QUIT BRAXOL"], ["dialog", "--textbox", text, "23", "74"]),
        ("whiptail", ["whiptail", "--menu", "SELECT ONE", "12", "34", "3", "1", "ACCEPT THIS", "2", "TRY AGAIN",
                      "3", "QUIT BRAXOL"], ["whiptail", "--scrolltext", "--textbox", text, "25", "74"]),
    ):
        if shutil.which(tool):
            rows.append((tool, other_figures(tool, menu, box)))

    print("bytes written (80x25, TERM=xterm-256color) and Esc reaction:")
    print(f"{'':10} {'highlight':>10} {'1 line':>8} {'1 page':>8} {'Esc ms':>8}")
    for tool, f in rows:
        esc = f"{f['esc_ms']:.0f}" if f["esc_ms"] is not None else "-"
        print(f"{tool:10} {f['menu']:>10} {f['line']:>8} {f['page']:>8} {esc:>8}")
    print(f"braxol waiting for a key: {100 * figures['idle_cpu']:.2f}% of a core")

    shutil.copytree(demo, os.path.join(work, "demo"))
    # examples/demo: calc and wordcnt programs, the other sources library members.
    answers = [b"c" + ENTER, ENTER, ENTER, ENTER, b"c" + ENTER]
    wall, cpu, status = scripted_run(braxol, os.path.join(work, "demo"), answers)
    print(f"scripted run on examples/demo: {cpu:.2f} s CPU in {wall:.2f} s ({100 * cpu / wall:.1f}%), status {status}")
    tree = os.path.join(work, "tree")
    make_tree(tree)
    wall, cpu, status = scripted_run(braxol, tree, [ENTER] * 100, pace=0.05)
    print(f"scripted run on 200 files: {cpu:.2f} s CPU in {wall:.2f} s ({100 * cpu / wall:.1f}%), status {status}")


if __name__ == "__main__":
    main()
