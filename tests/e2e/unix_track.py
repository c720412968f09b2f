#!/usr/bin/env python3
"""What the `braxol --unix` Makefile keeps right by itself between runs of
braxol, under GNU make and BSD make (bmake), with gcc and clang: an include
added after the first build is followed from the compiler's own dependency
files, a header deleted later stops nothing, and with DEPFLAGS empty (tcc)
the closure's lists still hold; a changed command (make's command line, the
environment with make -e, a rerun that edits OBJ OPTIONS) rebuilds exactly
what it makes, a second make nothing, and the words recorded are those the
compiler receives, quotes, '$', '#' and backslashes included.

    unix_track.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake, gcc, clang or tcc is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import braxol_tmux
from unix_make import ANSWERS, CALC_IN, CALC_OUT, demo_files

MAKES = ("make", "bmake")
COMPILERS = ("gcc", "clang")
OBJECTS = ["calc.o", "mathops.o", "report.o", "strutil.o", "wordcnt.o"]
PROGRAMS = ["calc", "wordcnt"]
LIBRARY = "libproject.a"

# A compiler that logs the words it is given, one a line, then runs gcc.
WORDS_CC = '#!/bin/sh\nprintf "%s\\n" "$@" > "$0.words"\nexec gcc "$@"\n'


def answer_demo(run, *panel_keys, asked=ANSWERS):
    """The demo's questions answered as README says, after the panel's keys
    (a rerun asks none of them)."""
    run.answer("MAKE INFORMATION PANEL", *panel_keys, "Escape")
    run.answer("SELECT ONE", "Enter")
    for name in asked:
        run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
    run.answer("The MAKE rules", "Escape")
    run.answer("make file by BRAXOL", "Escape")


class UnixTrack(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        run = braxol_tmux.Run(demo_files(), args=["--unix"])
        try:
            answer_demo(run)
            assert run.finish() == 0, "braxol --unix on the demo"
            cls.makefile = run.output("Makefile")
        finally:
            run.close()

    def project(self):
        """A fresh copy of the demo with braxol's Makefile."""
        d = tempfile.mkdtemp(prefix="braxol-track-")
        self.addCleanup(shutil.rmtree, d, True)
        for name, data in dict(demo_files(), Makefile=self.makefile).items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        return d

    def make(self, tool, d, *args, env=None, ok=True):
        """What tool made in d: the targets of the commands it echoed, in
        order (the library for ar), and its whole output."""
        env = dict({k: v for k, v in os.environ.items()
                    if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS", "LDFLAGS", "LDLIBS")},
                   **(env or {}))
        done = subprocess.run([tool, *args], cwd=d, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120)
        text = done.stdout.decode()
        if ok:
            self.assertEqual(done.returncode, 0, f"{tool} {' '.join(args)} failed:\n{text}")
        made = []
        for line in text.splitlines():
            if re.match(r"ar ", line):
                made.append(LIBRARY)
            else:
                made += re.findall(r" -o (\S+)", line)
        return made, text

    def later(self, tool):
        """Waits out the second of the last build where make compares whole
        seconds, so that a file changed next is newer than what was built."""
        if tool == "bmake":
            time.sleep(1.05)

    def edit(self, d, name, old, new):
        path = os.path.join(d, name)
        with open(path, "rb") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "wb") as f:
            f.write(text.replace(old, new, 1))

    def record(self, d, name=".braxol.compile"):
        with open(os.path.join(d, name), "rb") as f:
            return f.read().decode().split("\n")[:-1]

    def test_header_dependencies_follow_the_code(self):
        for tool in MAKES:
            for cc in COMPILERS:
                with self.subTest(make=tool, cc=cc):
                    d = self.project()
                    made, _ = self.make(tool, d, f"CC={cc}")
                    self.assertEqual(sorted(made), sorted(OBJECTS + PROGRAMS + [LIBRARY]))
                    self.assertEqual(sorted(n for n in os.listdir(d) if n.endswith(".d")),
                                     [o[:-2] + ".d" for o in OBJECTS])

                    # An include braxol never saw: report.c now reads mathops.h.
                    self.later(tool)
                    self.edit(d, "report.c", b'#include "report.h"\n', b'#include "report.h"\n#include "mathops.h"\n')
                    made, _ = self.make(tool, d, f"CC={cc}")
                    self.assertEqual(sorted(made), ["calc", LIBRARY, "report.o", "wordcnt"])
                    self.later(tool)
                    os.utime(os.path.join(d, "mathops.h"))
                    made, _ = self.make(tool, d, f"CC={cc}")
                    self.assertEqual(sorted(m for m in made if m.endswith(".o")), ["calc.o", "mathops.o", "report.o"])

                    # A header included for a while, then no longer, then deleted.
                    with open(os.path.join(d, "extra.h"), "w") as f:
                        f.write("#define EXTRA 1\n")
                    self.later(tool)
                    self.edit(d, "strutil.c", b'#include "strutil.h"\n', b'#include "strutil.h"\n#include "extra.h"\n')
                    self.make(tool, d, f"CC={cc}")
                    self.later(tool)
                    self.edit(d, "strutil.c", b'#include "extra.h"\n', b"")
                    os.remove(os.path.join(d, "extra.h"))
                    made, out = self.make(tool, d, f"CC={cc}")
                    self.assertNotIn("extra.h", out)
                    self.assertEqual([m for m in made if m.endswith(".o")], ["strutil.o"])

                    self.make(tool, d, "clean")
                    self.assertEqual(sorted(os.listdir(d)), sorted([*demo_files(), "Makefile"]))

    def test_without_dependency_files_the_closure_holds(self):
        for tool in MAKES:
            with self.subTest(make=tool):
                d = self.project()
                made, _ = self.make(tool, d, "DEPFLAGS=", "CC=tcc")
                self.assertEqual(sorted(made), sorted(OBJECTS + PROGRAMS + [LIBRARY]))
                self.assertEqual([n for n in os.listdir(d) if n.endswith(".d")], [])
                done = subprocess.run([os.path.join(d, "calc")], input=CALC_IN, stdout=subprocess.PIPE, timeout=10)
                self.assertEqual(done.stdout, CALC_OUT)
                self.later(tool)
                os.utime(os.path.join(d, "report.h"))
                made, _ = self.make(tool, d, "DEPFLAGS=", "CC=tcc")
                self.assertEqual(sorted(m for m in made if m.endswith(".o")), ["calc.o", "report.o", "wordcnt.o"])

    def assert_rebuilds(self, tool, d, wanted, *args, env=None):
        """A make with args rebuilds exactly wanted, and the same make again
        nothing; no waiting between them, nor after the make before."""
        made, out = self.make(tool, d, *args, env=env)
        self.assertEqual(sorted(made), sorted(wanted), out)
        made, out = self.make(tool, d, *args, env=env)
        self.assertEqual(made, [], out)

    def test_a_changed_command_rebuilds_exactly_what_it_makes(self):
        everything = OBJECTS + PROGRAMS + [LIBRARY]
        for tool in MAKES:
            for cc in COMPILERS:
                with self.subTest(make=tool, cc=cc):
                    d = self.project()
                    same = [f"CC={cc}", "CFLAGS=-O1"]
                    self.assert_rebuilds(tool, d, everything, *same)
                    self.assert_rebuilds(tool, d, everything, f"CC={cc}", "CFLAGS=-O0")
                    self.assert_rebuilds(tool, d, everything, f"CC={cc}", env={"CFLAGS": "-O1"})
                    self.assert_rebuilds(tool, d, PROGRAMS, f"CC={cc}", "LDLIBS=-lc", env={"CFLAGS": "-O1"})
                    self.assert_rebuilds(tool, d, PROGRAMS + [LIBRARY], *same, "LDLIBS=-lc",
                                         "LIBRARIAN_PREFIX=ar rc $(PROJECT_LIBRARY)")
                    # CC, which the Makefile sets, from the environment with -e.
                    other = "clang" if cc == "gcc" else "gcc"
                    self.assert_rebuilds(tool, d, everything, "-e", env={"CC": other, "CFLAGS": "-O1"})
                    self.make(tool, d, "clean")
                    self.assertEqual([n for n in os.listdir(d) if n.startswith(".braxol")], [])

    def test_words_are_recorded_as_the_compiler_receives_them(self):
        # (CFLAGS as make's command line gives it, the words the shell makes of
        # it); the programs are linked by gcc itself, so that the words logged
        # are the last compile's.
        cases = [
            ('-DNAME="a b"', ["-DNAME=a b"]),
            ("-DQ='it''s' -DE=", ["-DQ=its", "-DE="]),
            ("-DH=#x  -DT=1", ["-DH=#x", "-DT=1"]),
            ("-DD=\\$$HOME -DB=a\\\\b -DS=a\\ b", ["-DD=$HOME", "-DB=a\\b", "-DS=a b"]),
        ]
        for tool in MAKES:
            d = self.project()
            with open(os.path.join(d, "words-cc"), "w") as f:
                f.write(WORDS_CC)
            os.chmod(os.path.join(d, "words-cc"), 0o755)
            for given, words in cases:
                with self.subTest(make=tool, CFLAGS=given):
                    made, _ = self.make(tool, d, "CC=./words-cc", "LINK_PREFIX=gcc", f"CFLAGS={given}")
                    self.assertEqual(sorted(m for m in made if m.endswith(".o")), OBJECTS)
                    record = self.record(d)
                    self.assertEqual(record, ["./words-cc", "-c", "-O2", "-Wall", "-MMD", "-MP", *words])
                    with open(os.path.join(d, "words-cc.words")) as f:
                        received = f.read().split("\n")[:-1]
                    self.assertEqual(received[:-3], record[1:])
                    self.assertEqual(self.make(tool, d, "CC=./words-cc", "LINK_PREFIX=gcc", f"CFLAGS={given}")[0], [])

    def test_a_rerun_that_changes_obj_options_rebuilds_every_object(self):
        for tool in MAKES:
            with self.subTest(make=tool):
                run = braxol_tmux.Run(dict(demo_files(), Makefile=self.makefile), args=["--unix"])
                self.addCleanup(run.close)
                # Built with the first Makefile while braxol shows its panel.
                run.wait_for("MAKE INFORMATION PANEL")
                self.make(tool, run.dir)
                self.assertEqual(self.make(tool, run.dir)[0], [])
                run.send("Down", "End")
                run.send("-l", " -DNDEBUG")
                answer_demo(run, asked=())
                self.assertEqual(run.finish(), 0)
                self.assertIn(b"\nOBJ_OPTIONS      = -c -O2 -Wall -DNDEBUG\n", run.output("Makefile"))
                self.assert_rebuilds(tool, run.dir, OBJECTS + PROGRAMS + [LIBRARY])
                self.assertIn("-DNDEBUG", self.record(run.dir))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_track.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", *MAKES, *COMPILERS, "tcc", "ar"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
