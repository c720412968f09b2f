#!/usr/bin/env python3
"""An unchanged rerun of `braxol --unix` in tmux: two runs in the same
directory, a day apart by their date lines; the second says "No change to
Makefile." and leaves the Makefile and compile_commands.json with their
bytes and modification times, no Makefile.old and no temporary file, and
the make that built the project between the runs (GNU make, bmake) finds
it still up to date.

    unix_no_change.py BRAXOL

Exits 77 (skipped) when tmux, make or cc is not installed.
"""

import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

import braxol_tmux
from unix_make import ANSWERS, demo_files

LONG_AGO_NS = 946684800_123456789
KEPT = ("Makefile", "compile_commands.json")


def box_text(screen):
    """The words of the message box on the screen, its lines joined."""
    lines = re.findall(r"│([^│║]*)║", screen)
    return " ".join(" ".join(lines).split())


def make_env():
    return {k: v for k, v in os.environ.items()
            if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS", "LDFLAGS", "LDLIBS")}


class UnixNoChange(unittest.TestCase):
    def twice(self):
        """A Run whose braxol runs twice in its directory: first dated by
        SOURCE_DATE_EPOCH, then, once the file go is there, by the clock."""
        home = tempfile.mkdtemp(prefix="braxol-twice-")
        self.addCleanup(shutil.rmtree, home, True)
        path = os.path.join(home, "braxol")
        real = shlex.quote(braxol_tmux.BRAXOL)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n"
                    f'SOURCE_DATE_EPOCH=1000000000 {real} "$@" || exit $?\n'
                    'echo > "$0.first"\n'
                    'while [ ! -e "$0.go" ]; do sleep 0.05; done\n'
                    f'exec {real} "$@"\n')
        os.chmod(path, stat.S_IRWXU)
        saved = braxol_tmux.BRAXOL
        braxol_tmux.BRAXOL = path
        try:
            run = braxol_tmux.Run(demo_files(), args=["--unix"])
        finally:
            braxol_tmux.BRAXOL = saved
        self.addCleanup(run.close)
        return run, path

    def answer_where_asked(self, run, end_text):
        """Keeps each answer a question starts on, until end_text is shown."""
        answered = None
        while True:
            def next_screen():
                screen = run.screen()
                if end_text in box_text(screen):
                    return ("end", box_text(screen))
                asked = re.search(r"INSTRUCTIONS FOR (\S+)", screen)
                if asked and asked.group(1) != answered:
                    return ("asked", asked.group(1))
                return None
            kind, what = run.until(next_screen, f"a question or {end_text!r}")
            if kind == "end":
                return what
            run.send("Enter")
            answered = what

    def unchanged_rerun(self, tool):
        """The demo built by tool between the runs."""
        run, wrapper = self.twice()
        d = run.dir
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ANSWERS:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer(("The MAKE rules", "Makefile"), "Escape")
        run.answer(("make file by BRAXOL", "Makefile"), "Escape")
        run.until(lambda: os.path.exists(wrapper + ".first"), "the first run to end")

        done = subprocess.run([tool], cwd=d, env=make_env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout.decode())
        kept = {}
        for name in KEPT:
            full = os.path.join(d, name)
            os.utime(full, ns=(LONG_AGO_NS, LONG_AGO_NS))
            with open(full, "rb") as f:
                kept[name] = f.read()
        self.assertIn(b"\n#-------------------> Sun Sep 09 01:46:40 2001\n", kept["Makefile"])
        listed = sorted(os.listdir(d))
        with open(wrapper + ".go", "w"):
            pass

        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        shown = self.answer_where_asked(run, "No change to Makefile.")
        self.assertEqual(shown, "No change to Makefile. Press ESC")
        run.send("Escape")
        run.answer(("make file by BRAXOL", "Sun Sep 09 01:46:40 2001"), "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")

        for name in KEPT:
            self.assertEqual(run.output(name), kept[name], name)
            self.assertEqual(os.stat(os.path.join(d, name)).st_mtime_ns, LONG_AGO_NS, name)
        self.assertEqual(sorted(os.listdir(d)), listed, "no Makefile.old, no temporary file")
        # bmake -q calls a phony target out of date: what -n would run says it.
        done = subprocess.run([tool, "-n"], cwd=d, env=make_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        would_run = [line for line in done.stdout.decode().splitlines() if not line.startswith("make: ")]
        self.assertEqual((done.returncode, would_run), (0, []), f"{tool}: all up to date")

    def test_an_unchanged_rerun_leaves_make_up_to_date(self):
        self.unchanged_rerun("make")

    @unittest.skipIf(shutil.which("bmake") is None, "bmake is not installed")
    def test_an_unchanged_rerun_leaves_bmake_up_to_date(self):
        self.unchanged_rerun("bmake")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_no_change.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", "make", "cc"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
