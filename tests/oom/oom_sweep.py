#!/usr/bin/env python3
"""Whole runs of braxol on a copy of a project, each in a pseudo-terminal of
its own, with the n-th allocation of the process failing (oom_shim.so).

    oom_sweep.py --braxol B --shim S --demo DIR [--unix] [--sample K | --all] [--jobs J]

tools/oom-sweep builds both and runs every n; CTest runs a sample.

With --unix each run is a rerun of `braxol --unix`: the project holds the
Makefile a first run without failures wrote, and the rerun answers with
Enter alone, each question starting on its earlier answer. Its outcomes are
judged on the directory as well: a complete run leaves the new Makefile and
the first one as Makefile.old; every other end leaves the first Makefile
byte for byte, no Makefile.old and no temporary file, except that a screen
failing once the new Makefile is in place (the final box, the viewer)
leaves that one and Makefile.old.

A first run without failures counts the allocation requests of a run and
gives the makefile the key script makes. Then, for each n tried, the same
keys are typed, each once the program waits for a key, and the outcome is
judged:

  complete    status 0 and the very makefile of the first run, nothing on stderr
  documented  a status of README's table with its reason as one line on stderr
  bad         anything else: a signal, a hang, an undocumented status, a
              missing or wrong reason, status 0 with another makefile, the
              terminal's modes changed, an unreadable screen

The screens: what the program wrote is replayed through oom_screen's
terminal, and the screen at each key it was asked for is set beside the
screen of the run without failure at that key (screen_problem): text and
frames must stand where they stood there, but for a box that tells of the
failure. Other glyphs for the same frames (the C locale's, say) are told
beside the outcome but are not bad. Before the sweep, the check is shown
to fail on the run without failure's own screens with a frame taken away.

The terminal's modes (stty -g) must be the same before and after every run.
Prints the figures; exits 1 when any run was bad, 77 when this system
cannot show when braxol waits for a key (no /proc/PID/syscall, or a machine
whose system call numbers e2e_pty does not know).
"""

import argparse
import collections
import concurrent.futures
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_pty import waits_for_key, KEY_WAIT_CALLS  # noqa: E402
import oom_screen  # noqa: E402

ESC, ENTER, DOWN = b"\x1b", b"\r", b"\x1b[B"

# Panel: Esc ends the form, Esc on SELECT ONE edits again, Esc, Enter
# accepts. The first question views CALC.C (Esc leaves the viewer) and is
# asked again after an Esc; then the demo's five answers (CALC.C and
# WORDCNT.C are programs, the rest library members), the box that names the
# makefile and the viewer that shows it.
KEYS = [ESC, ESC, ESC, ENTER,
        DOWN, DOWN, ENTER, ESC, ESC,
        DOWN, ENTER, ENTER, ENTER, ENTER, DOWN, ENTER,
        ESC, ESC]

# The same run again with --unix on the Makefile of a first one: each
# question starts on its earlier answer, so CALC.C's VIEW is one Down away
# and every answer is Enter.
RERUN_KEYS = [ESC, ESC, ESC, ENTER,
              DOWN, ENTER, ESC, ESC,
              ENTER, ENTER, ENTER, ENTER, ENTER,
              ESC, ESC]

NO_MEMORY = r"braxol: out of memory[^\n]*"

# Status: what standard error holds, whole.
DOCUMENTED = {
    2: re.compile(NO_MEMORY + r"\n"),
    3: re.compile(r"(MALLOC ERROR|OPEN ERROR|" + NO_MEMORY + r")\nAbnormal program termination\n"),
    94: re.compile(r"No C files were found\n"),
    95: re.compile(r"WRITE ERROR on \S+\n"),
    96: re.compile(r"OPEN ERROR on \S+\n"),
    97: re.compile(r"MALLOC ERROR\n"),
    98: re.compile(r"MALLOC ERROR\n"),
}

STEP_LIMIT_S = 8     # longest wait for the program to ask for the next key
EXIT_LIMIT_S = 5     # longest wait for the end after the last key
EXTRA_ESCAPES = 4    # Esc typed at a program still waiting after the script


def normalised(makefile):
    """The makefile with the digits of its dated comment lines masked (and
    the checksum of a Unix one, which the date changes)."""
    eol = b"\n" if b"\r\n" not in makefile else b"\r\n"
    lines = makefile.split(eol)
    if lines and lines[0].startswith(b"# written by braxol --unix"):
        lines[0] = re.sub(rb"crc32 [0-9a-f]{8}", b"crc32 00000000", lines[0])
        # compile_commands.json's checksum, which the directory's name changes.
        lines = [re.sub(rb"^(# compile_commands\.json, .* crc32 )[0-9a-f]{8}$", rb"\g<1>00000000", line)
                 for line in lines]
    return eol.join(re.sub(rb"\d", b"0", line) if line.startswith(b"#-") else line for line in lines)


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stty(slave_name):
    with open(slave_name, "rb") as tty:
        return subprocess.run(["stty", "-g"], stdin=tty, stdout=subprocess.PIPE, check=True).stdout


class Run:
    """One braxol in a fresh copy of the project, on a pty of 80x25."""

    def __init__(self, args, fail_at, base, prepared=None):
        self.dir = tempfile.mkdtemp(prefix="oom-", dir=base)
        self.project = os.path.join(self.dir, "project")
        shutil.copytree(args.demo, self.project)
        self.keys = RERUN_KEYS if prepared is not None else KEYS
        self.unix = args.unix
        if prepared is not None:
            with open(os.path.join(self.project, "Makefile"), "wb") as f:
                f.write(prepared)
        self.report = os.path.join(self.dir, "report")
        self.stderr_path = os.path.join(self.dir, "stderr")
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.slave_name = os.ttyname(slave)
        self.modes_before = stty(self.slave_name)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("TMUX", "LD_", "ASAN", "UBSAN"))}
        env.update(TERM=args.term, LANG=args.locale, LC_ALL=args.locale, BRAXOL_OOM_REPORT=self.report,
                   LD_PRELOAD=args.shim)
        if fail_at:
            env["BRAXOL_OOM_FAIL"] = str(fail_at)
        self.trace_path = os.path.join(self.dir, "trace")
        if args.trace:
            env["BRAXOL_OOM_TRACE"] = self.trace_path
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                [args.braxol, *(["--unix"] if args.unix else [])], cwd=self.project, stdin=slave, stdout=slave, stderr=err, env=env,
                start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.last_output = time.monotonic()
        self.output = bytearray()
        self.key_marks = []  # how much output had come when each key of the script was typed

    def drain(self, wait_s=0.0):
        ready, _, _ = select.select([self.master], [], [], wait_s)
        while ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data
            self.last_output = time.monotonic()
            ready, _, _ = select.select([self.master], [], [], 0)

    def ask(self, limit_s):
        """Waits until the program reads a key: 'key', 'ended', 'hang'."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            self.drain(0.005)
            if self.process.poll() is not None:
                return "ended"
            if waits_for_key(self.process.pid) and time.monotonic() - self.last_output > 0.02:
                return "key"
        return "hang"

    def play(self):
        """Types the script; returns None, or how the run hung."""
        for key in self.keys:
            state = self.ask(STEP_LIMIT_S)
            if state == "ended":
                return None
            if state == "hang":
                return "hang: spins" if cpu_seconds(self.process.pid) > STEP_LIMIT_S / 2 else "hang: never asks"
            self.drain(0)  # all it wrote before it came to wait is there to read by now
            self.key_marks.append(len(self.output))
            os.write(self.master, key)
            time.sleep(0.03 if key == ESC else 0)  # Esc alone is told by a pause
        for _ in range(EXTRA_ESCAPES):
            state = self.ask(EXIT_LIMIT_S)
            if state == "ended":
                return None
            if state == "hang":
                return "hang: spins" if cpu_seconds(self.process.pid) > EXIT_LIMIT_S / 2 else "hang: never ends"
            os.write(self.master, ESC)
            time.sleep(0.03)
        return None if self.ask(EXIT_LIMIT_S) == "ended" else "hang: waits for keys after the script"

    def finish(self, hung):
        if hung:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass
        status = self.process.wait()
        self.drain(0)
        modes_after = stty(self.slave_name)
        os.close(self.master)
        with open(self.stderr_path, "rb") as f:
            stderr = f.read()
        left = sorted(n for n in os.listdir(self.project)
                      if n.upper().startswith(("TMP", "MAKEFILE", ".BRAXOL-")))
        files = {}
        for name in left:
            with open(os.path.join(self.project, name), "rb") as f:
                files[name] = f.read()
        makefile = files.get("Makefile" if self.unix else "TMP1.$$$")
        requests = None
        if os.path.exists(self.report):
            with open(self.report) as f:
                requests = int(f.read().split()[0])
        trace = None
        if os.path.exists(self.trace_path):
            with open(self.trace_path) as f:
                trace = f.read()
        shutil.rmtree(self.dir, ignore_errors=True)
        screens, unknown, seen_rows = oom_screen.replay(bytes(self.output), self.key_marks, every_row=self.moments)
        if seen_rows is not None:
            seen_rows = [{row.translate(oom_screen.SHAPES) for row in states} for states in seen_rows]
        return {"screens": screens, "unknown": unknown, "seen_rows": seen_rows,
                "trace": trace, "status": status, "stderr": stderr, "left": left, "makefile": makefile,
                "files": files, "modes_same": modes_after == self.modes_before, "requests": requests}


def run_one(args, fail_at, base, prepared=None, moments=False):
    """One run; with moments, every state its rows went through is kept too
    (seen_rows, in shapes)."""
    run = Run(args, fail_at, base, prepared)
    run.moments = moments
    try:
        hung = run.play()
    except Exception:
        hung = "harness error"
        raise
    finally:
        result = run.finish(hung)
    result["hung"] = hung
    return result


def symbolised(trace, braxol):
    """The failed request's call stack, one frame a line, braxol's own frames by name."""
    out = []
    for line in trace.splitlines():
        if line == "crash:":
            out.append("crashed at:")
            continue
        if "oom_shim" in line or "libc.so.6(+" in line or "__libc_start_main" in line or "(_start" in line:
            continue
        m = re.match(r"(.*?)\((.*?)\)\[", line)
        if not m:
            continue
        path, where = m.groups()
        if where.startswith("+") and os.path.basename(path) == os.path.basename(braxol):
            name = subprocess.run(["addr2line", "-f", "-C", "-s", "-e", braxol, where[1:]],
                                  stdout=subprocess.PIPE, text=True).stdout.split("\n")
            out.append(f"{name[0].split('(')[0]} {name[1] if len(name) > 1 else ''}")
        else:
            out.append(f"{os.path.basename(path)} {where}")
    return "\n".join("        " + line for line in out)


def rerun_problems(result, expected, prepared):
    """What is wrong with the directory a --unix rerun left."""
    files = result["files"]
    temporary = [n for n in files if n.startswith(".braxol-")]
    problems = [f"temporary file {n} left" for n in temporary]
    if "Makefile.1" in files:
        problems.append("Makefile.1 written")
    placed = "Makefile" in files and normalised(files["Makefile"]) == expected and files["Makefile"] != prepared
    if placed:
        if files.get("Makefile.old") != prepared:
            problems.append("the new Makefile without the first one as Makefile.old")
    else:
        if files.get("Makefile") != prepared:
            problems.append("the first Makefile changed")
        if "Makefile.old" in files:
            problems.append("Makefile.old beside the first Makefile")
    status, stderr = result["status"], result["stderr"].decode("latin-1")
    screen_after = status == 3 and re.fullmatch(NO_MEMORY + r"\nAbnormal program termination\n", stderr)
    if placed and status != 0 and not screen_after:
        problems.append(f"status {status} with the new Makefile in place")
    return problems


# The first words of the boxes that tell of a failure (a message box
# framed on the screen; a long text wraps inside it).
FAILURE_TEXTS = ("MALLOC ERROR", "OPEN ERROR", "WRITE ERROR", "No C files were found", "The directory cannot",
                 "Unable to locate", "No memory")
SIDES, TOP_CORNERS, BOTTOM_CORNERS = "│║", "┌╔╓╒", "└╚╙╘"
TOP_RIGHT, BOTTOM_RIGHT = "┐╗╖╕", "┘╝╜╛"


def failure_box(screen):
    """(top, left, bottom, right) of a whole frame around a failure text, or None."""
    for r, row in enumerate(screen):
        for text in FAILURE_TEXTS:
            c = row.find(text)
            if c < 0:
                continue
            left, right = row.rfind(SIDES[0], 0, c), -1
            left = max(left, row.rfind(SIDES[1], 0, c))
            right = min((i for i in (row.find(SIDES[0], c), row.find(SIDES[1], c)) if i >= 0), default=-1)
            if left < 0 or right < 0:
                continue
            top = next((t for t in range(r - 1, -1, -1) if screen[t][left] not in SIDES), None)
            bottom = next((b for b in range(r + 1, len(screen)) if screen[b][left] not in SIDES), None)
            if top is None or bottom is None or screen[top][left] not in TOP_CORNERS or \
                    screen[bottom][left] not in BOTTOM_CORNERS:
                continue
            edges = screen[top][left:right + 1] + screen[bottom][left:right + 1] + \
                "".join(screen[i][right] for i in range(top + 1, bottom))
            if all(0x2500 <= ord(ch) <= 0x257F for ch in edges):
                return top, left, bottom, right
    return None


def covered_frames(screen, box):
    """The frames, the box among them, whose four corners and sides show
    around the box that lies over them (a dialog the failure came during):
    [(top, left, bottom, right)]."""
    top, left, bottom, right = box

    def inside(r, c):
        return top <= r <= bottom and left <= c <= right

    def side(r, c):
        return screen[r][c] in SIDES or inside(r, c)
    frames = [box]
    for t, row in enumerate(screen):
        for c, ch in enumerate(row):
            if ch not in TOP_CORNERS or inside(t, c):
                continue
            b = next((b for b in range(t + 1, len(screen)) if not side(b, c)), None)
            r = next((r for r in range(c + 1, len(row)) if row[r] in TOP_RIGHT and not inside(t, r)), None)
            if b is None or r is None or screen[b][c] not in BOTTOM_CORNERS or screen[b][r] not in BOTTOM_RIGHT:
                continue
            if all(side(i, r) for i in range(t + 1, b)) and t <= bottom and b >= top and c <= right and r >= left:
                frames.append((t, c, b, r))
    return frames


def screen_problem(result, clean):
    """None, or (detail, a short diff, bad): the screens at the keys the run
    was asked for set beside those of the run without failure. Each must
    show the same text and the same frames, shades and arrows where they
    stand there, in the same glyphs (else it is told, but not bad), but for
    a box that tells of the failure: it may lie over a dialog of the step
    the failure came in (covered_frames), and around them the screen may
    stand at another step of the run (each row outside them as the run
    without failure showed that row at some moment, seen_rows, or else at a
    key)."""
    if result["unknown"]:
        sequences = ", ".join(f"{k} x{v}" for k, v in sorted(result["unknown"].items()))
        return f"unreadable screen: unknown sequences {sequences}", [], True
    other_glyphs = None
    clean_shapes = [oom_screen.shaped(screen) for screen in clean["screens"]]
    seen_rows = clean.get("seen_rows") or [set(rows) for rows in zip(*clean_shapes)]
    for i, (want_glyphs, got_glyphs) in enumerate(zip(clean["screens"], result["screens"])):
        if want_glyphs == got_glyphs:
            continue
        want, got = clean_shapes[i], oom_screen.shaped(got_glyphs)
        rows = [r for r in range(len(got)) if got[r] != want[r]]
        if not rows:
            other_glyphs = other_glyphs or i
            continue
        box = failure_box(got_glyphs)
        if box is not None:
            frames = covered_frames(got_glyphs, box)

            def outside(row, r):
                cut = [(left, right) for top, left, bottom, right in frames if top <= r <= bottom]
                return "".join(ch for c, ch in enumerate(row) if not any(a <= c <= b for a, b in cut))
            rows = [r for r in rows if all(outside(got[r], r) != outside(seen, r) for seen in seen_rows[r])]
            if not rows:
                continue
        diff = []
        for r in rows[:3]:
            diff += [f"      row {r:2d} want |{want_glyphs[r]}|", f"             got  |{got_glyphs[r]}|"]
        return f"unreadable screen at key {i}", diff, True
    if other_glyphs is not None:
        return "frames or arrows in other glyphs", [], False
    return None


def check_can_fail(clean):
    """The screen check on the recorded screens of the run without failure:
    they pass as they are and fail with the longest frame line of the last
    framed screen taken away. Returns what went wrong, or None."""
    if screen_problem(clean, clean) is not None:
        return "the run without failures differs from itself"
    screens = [list(screen) for screen in clean["screens"]]
    framed = [(sum(0x2500 <= ord(c) < 0x2580 for c in row), k, r)
              for k, screen in enumerate(screens) for r, row in enumerate(screen)]
    count, key, row = max(framed, key=lambda t: (t[0], t[1]))
    if count == 0:
        return "no frame on any screen of the run without failures"
    screens[key][row] = "".join(" " if 0x2500 <= ord(c) < 0x2580 else c for c in screens[key][row])
    problem = screen_problem({"screens": screens, "unknown": {}, "seen_rows": None}, clean)
    if problem is None or not problem[2]:
        return f"a frame line taken away at key {key} (row {row}) is not seen"
    return None


def judge(result, expected, prepared=None, clean=None):
    """('complete' | 'documented' | 'bad', detail); with the run without
    failure, its screens as well."""
    status, stderr = result["status"], result["stderr"]
    problems = []
    if prepared is not None and not result["hung"]:
        problems += rerun_problems(result, expected, prepared)
    if not result["modes_same"]:
        problems.append("terminal modes changed")
    if result["hung"]:
        problems.append(result["hung"])
    elif status < 0:
        problems.append(f"killed by signal {-status}")
    elif status == 0:
        if result["makefile"] is None or normalised(result["makefile"]) != expected:
            problems.append("status 0 with a wrong or missing makefile")
        if stderr:
            problems.append("status 0 with text on stderr")
    elif status not in DOCUMENTED:
        problems.append(f"undocumented status {status}")
    elif not DOCUMENTED[status].fullmatch(stderr.decode("latin-1")):
        problems.append(f"status {status} with stderr {stderr!r}")
    screen = screen_problem(result, clean) if clean is not None else None
    if screen is not None and screen[2]:
        problems.append(screen[0])
    if problems:
        return "bad", "; ".join(problems)
    note = f", {screen[0]}" if screen is not None else ""
    if status == 0:
        return "complete", "0" + note
    return "documented", f"{status} {stderr.decode('latin-1').splitlines()[0]}{note}"



def usable_cores():
    """The cores this process may run on (taskset and cgroups pin fewer than the machine has)."""
    try:
        return len(os.sched_getaffinity(0)) or 1
    except AttributeError:
        return os.cpu_count() or 1


def parse_args():
    """The command line, with the paths made absolute and the jobs kept to the usable cores."""
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--braxol", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--term", default="tmux-256color")
    parser.add_argument("--locale", default="C.UTF-8")
    parser.add_argument("--jobs", type=int, default=usable_cores())
    parser.add_argument("--unix", action="store_true", help="sweep a rerun of braxol --unix on its own Makefile")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--sample", type=int, help="try about this many n, spread over the run")
    group.add_argument("--all", action="store_true", help="try every n of the run (the default)")
    parser.add_argument("--only", type=int, nargs="*", help="try just these n")
    parser.add_argument("--verbose", action="store_true", help="one line per n")
    parser.add_argument("--trace", action="store_true", help="show where each bad run's failed request was made")
    args = parser.parse_args()
    args.jobs = max(1, min(args.jobs, usable_cores()))
    args.braxol = os.path.abspath(args.braxol)
    args.shim = os.path.abspath(args.shim)
    args.demo = os.path.abspath(args.demo)
    return args


def cannot_see_key_waits():
    """Why this system cannot show when braxol waits for a key, or None."""
    if not os.path.exists("/proc/self/syscall"):
        return "/proc/PID/syscall is needed to see when braxol waits for a key"
    if KEY_WAIT_CALLS is None:
        return f"the system calls that wait for a key are not known on {os.uname().machine}"
    return None


def run_without_failures(args, base):
    """(prepared, clean, None) from the runs without a failing allocation, or (None, None, why they are no use)."""
    prepared = None
    if args.unix:
        first = run_one(args, 0, base)
        if first["status"] != 0 or first["makefile"] is None or first["hung"]:
            return None, None, f"the first --unix run did not complete: {judge(first, b'')[1]}"
        prepared = first["makefile"]
    clean = run_one(args, 0, base, prepared, moments=True)
    if clean["status"] != 0 or clean["makefile"] is None or clean["requests"] is None or clean["hung"]:
        return None, None, f"the run without failures did not complete: {judge(clean, b'')[1]}"
    if clean["unknown"]:
        shown = screen_problem(clean, clean)[0]
        return None, None, f"the run without failures sent what oom_screen cannot show: {shown}"
    broken = check_can_fail(clean)
    if broken:
        return None, None, f"the screen check is broken: {broken}"
    return prepared, clean, None


def chosen_n(args, total):
    """The n to try, in order, of the total allocation requests of a run."""
    if args.only:
        return sorted(set(args.only))
    if args.sample:
        step = max(1, total // args.sample)
        # Spread evenly, plus the first and the last few (start-up, term_stop).
        return sorted(set(range(1, total + 1, step)) | set(range(1, 6)) |
                      set(range(max(1, total - 4), total + 1)))
    return list(range(1, total + 1))


def sweep(args, tried, base, prepared, clean):
    """Runs every n tried, args.jobs at a time, and judges each: (outcomes, kinds, bad, traces)."""
    expected = normalised(clean["makefile"])
    outcomes = collections.Counter()
    kinds = collections.Counter()
    bad = []
    traces = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_one, args, n, base, prepared): n for n in tried}
        for future in concurrent.futures.as_completed(futures):
            n = futures[future]
            result = future.result()
            kind, detail = judge(result, expected, prepared, clean)
            if kind == "bad" and result["trace"]:
                traces[n] = symbolised(result["trace"], args.braxol)
            outcomes[kind] += 1
            kinds[(kind, detail)] += 1
            if kind == "bad":
                bad.append((n, detail))
            if args.verbose:
                print(f"{n:5d} {kind:10s} {detail}", flush=True)
                screen = screen_problem(result, clean)
                if screen is not None:
                    print("\n".join(screen[1]), flush=True)
    return outcomes, kinds, bad, traces


def print_figures(args, total, tried, elapsed, outcomes, kinds, bad, traces):
    """Prints the figures of the sweep: the outcomes by kind, then each bad n."""
    print(f"allocation requests in a whole {'--unix rerun' if args.unix else 'run'}: {total}")
    print(f"n tried: {len(tried)} ({elapsed:.0f} s, {args.jobs} at a time)")
    for kind in ("complete", "documented", "bad"):
        print(f"  {kind:10s} {outcomes[kind]}")
    for (kind, detail), count in sorted(kinds.items()):
        print(f"    {count:5d}  {kind}: {detail}")
    for n, detail in sorted(bad):
        print(f"  bad at n={n}: {detail}")
        if n in traces:
            print(traces[n])


def main():
    """The sweep from the command line; the exit status."""
    args = parse_args()
    why_not = cannot_see_key_waits()
    if why_not:
        print(f"oom_sweep: {why_not}")
        return 77
    base = tempfile.mkdtemp(prefix="braxol-oom-")
    try:
        started = time.monotonic()
        prepared, clean, unusable = run_without_failures(args, base)
        if unusable:
            print(f"oom_sweep: {unusable}")
            return 1
        total = clean["requests"]
        tried = chosen_n(args, total)
        outcomes, kinds, bad, traces = sweep(args, tried, base, prepared, clean)
        print_figures(args, total, tried, time.monotonic() - started, outcomes, kinds, bad, traces)
        return 1 if bad else 0
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
