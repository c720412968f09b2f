#!/usr/bin/env python3
"""`braxol --unix` on a copy of the bundled demo project in tmux, answered as
README says, and then make on the Makefile it wrote: the programs build and
run, a second make does nothing, touching a header rebuilds exactly the
objects that include it (also through another header), make clean leaves the
directory as it was, and make -j8 from clean works. Then the dependencies of
a source that reaches headers through a symbolic link and "..": the very
files `cc -MM` names.

    unix_make.py BRAXOL

Exits 77 (skipped) when tmux, make or cc is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

import braxol_tmux

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples", "demo")

# The answers README gives for the demo, in question order: Enter on each,
# since a file that defines main starts on COMPILE INTO AN EXE FILE and any
# other on COMPILE INTO THE PROJECT LIBRARY.
ANSWERS = ["calc.c", "mathops.c", "report.c", "strutil.c", "wordcnt.c"]

CALC_IN = b"12 18\n7 x 3\n"
CALC_OUT = b"sum          30\ngcd          6\nsum          10\ngcd          1\n"
WORDCNT_IN = b"one two, three\n\nfour,five six\n"
WORDCNT_OUT = b"lines        3\nwords        5\ncommas       2\ndone\n"


def demo_files():
    files = {}
    for name in sorted(os.listdir(DEMO)):
        with open(os.path.join(DEMO, name), "rb") as f:
            files[name] = f.read()
    return files


def snapshot(directory):
    """Every file of directory with its bytes."""
    out = {}
    for name in os.listdir(directory):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out


class UnixMake(unittest.TestCase):
    def make(self, directory, *args):
        env = {k: v for k, v in os.environ.items() if not k.startswith("MAKE")}
        done = subprocess.run(["make", *args], cwd=directory, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        text = done.stdout.decode()
        self.assertEqual(done.returncode, 0, f"make {' '.join(args)} failed:\n{text}")
        return text

    def compiled(self, output):
        """The objects a make run compiled."""
        return sorted(re.findall(r"^cc .*-o (\S+\.o) ", output, re.M))

    def assert_programs_run(self, directory):
        for program, given, wanted in (("calc", CALC_IN, CALC_OUT), ("wordcnt", WORDCNT_IN, WORDCNT_OUT)):
            done = subprocess.run([os.path.join(directory, program)], input=given, stdout=subprocess.PIPE,
                                  timeout=10)
            self.assertEqual(done.returncode, 0, program)
            self.assertEqual(done.stdout, wanted, program)

    def test_demo_builds_with_make(self):
        run = braxol_tmux.Run(demo_files(), args=["--unix"])
        self.addCleanup(run.close)
        run.answer(("MAKE INFORMATION PANEL", "OBJ OPTIONS:                  -c -O2 -Wall ",
                    "LIBRARIAN COMMAND PREFIX:     $(LIBRARIAN_NAME) rcs $(PROJECT_LIBRARY)"), "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ANSWERS:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer(("The MAKE rules", "Makefile."), "Escape")
        run.answer(("make file by BRAXOL", "Makefile"), "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")

        d = run.dir
        makefile = run.output("Makefile")
        self.assertNotIn(b"\r", makefile)
        self.assertIn(b"\ncalc.o: calc.c config.h mathops.h report.h strutil.h\n", makefile)
        self.assertIn(b"\nwordcnt.o: wordcnt.c config.h report.h strutil.h\n", makefile)
        before = snapshot(d)

        first = self.make(d)
        self.assertEqual(self.compiled(first), ["calc.o", "mathops.o", "report.o", "strutil.o", "wordcnt.o"], first)
        self.assert_programs_run(d)

        again = self.make(d)
        self.assertEqual(self.compiled(again), [], again)
        self.assertNotIn("ar ", again)
        self.assertEqual(subprocess.run(["make", "-q"], cwd=d).returncode, 0, "make -q: all up to date")

        # config.h reaches wordcnt.o and strutil.o only through strutil.h.
        os.utime(os.path.join(d, "config.h"))
        touched = self.make(d)
        self.assertEqual(self.compiled(touched), ["calc.o", "strutil.o", "wordcnt.o"], touched)
        os.utime(os.path.join(d, "report.h"))
        touched = self.make(d)
        self.assertEqual(self.compiled(touched), ["calc.o", "report.o", "wordcnt.o"], touched)

        self.make(d, "clean")
        self.assertEqual(snapshot(d), before)

        parallel = self.make(d, "-j8")
        self.assertEqual(len(self.compiled(parallel)), 5, parallel)
        self.assert_programs_run(d)
        self.make(d, "clean")
        self.assertEqual(snapshot(d), before)

    def test_dependencies_are_the_files_the_compiler_opens(self):
        # sub links to other/dir, so "sub/../x.h" is other/x.h to the
        # compiler, and the x.h beside main.c is a decoy.
        files = {"main.c": b'#include "sub/../x.h"\n#include "inc/a.h"\n#include <stdio.h>\n'
                           b'int main(void) { puts(WHERE); return B; }\n',
                 "x.h": b'#define WHERE "decoy"\n'}
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        d = run.dir
        for path, text in (("other/x.h", b'#include "y.h"\n'), ("other/y.h", b'#define WHERE "other"\n'),
                           ("inc/a.h", b'#include "b.h"\n'), ("inc/b.h", b"#define B 0\n")):
            os.makedirs(os.path.dirname(os.path.join(d, path)), exist_ok=True)
            with open(os.path.join(d, path), "wb") as f:
                f.write(text)
        os.makedirs(os.path.join(d, "other", "dir"))
        os.symlink("other/dir", os.path.join(d, "sub"))
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR main.c", "Enter")
        run.answer("INSTRUCTIONS FOR x.h", "End", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)

        rule = re.search(r"^main\.o:(.*)$", run.output("Makefile").decode(), re.M).group(1).split()
        cc = subprocess.run(["cc", "-MM", "main.c"], cwd=d, stdout=subprocess.PIPE, check=True, timeout=30)
        self.assertEqual(sorted(rule), sorted(cc.stdout.decode().replace("\\\n", " ").split()[1:]))
        self.assertEqual(sorted(rule), ["inc/a.h", "inc/b.h", "main.c", "sub/../x.h", "sub/../y.h"])

        self.make(d)
        self.assertEqual(subprocess.run([os.path.join(d, "main")], stdout=subprocess.PIPE).stdout, b"other\n")
        os.utime(os.path.join(d, "other", "y.h"))
        self.assertEqual(self.compiled(self.make(d)), ["main.o"])
        os.utime(os.path.join(d, "x.h"))
        self.assertEqual(self.compiled(self.make(d)), [])


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_make.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", "make", "cc"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
