#!/usr/bin/env python3
"""`braxol --unix` on a copy of the bundled demo project in tmux, answered as
README says, and then make on the Makefile it wrote: the programs build and
run, a second make does nothing, touching a header rebuilds exactly the
objects that include it (also through another header), make clean leaves the
directory as it was, and make -j8 from clean works. make's variables reach
every command from make's command line and from the environment, install
and uninstall honour DESTDIR and prefix, and no built-in rule runs. Then the
dependencies of a source that reaches headers through a symbolic link and
"..": the very files `cc -MM` names; and a 1 MiB source read to its end.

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
    def make(self, directory, *args, env=None):
        """make's output, run with args and with env added to an environment
        free of make's own variables and the four flag variables."""
        env = dict({k: v for k, v in os.environ.items()
                    if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS", "LDFLAGS", "LDLIBS")},
                   **(env or {}))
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

    def demo_run(self):
        """The demo answered as README says; its Run."""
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
        return run

    def test_demo_builds_with_make(self):
        run = self.demo_run()
        d = run.dir
        makefile = run.output("Makefile")
        self.assertNotIn(b"\r", makefile)
        self.assertIn(b"\nall: calc wordcnt\n", makefile)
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

    def assert_flags_reach_every_command(self, output, compiler):
        """Every compile and link line of make -n output runs compiler, with
        the flags of the four variables after the panel's options."""
        compiles = [line for line in output.splitlines() if " -c " in line]
        links = [line for line in output.splitlines() if re.search(r" -o (calc|wordcnt) ", line)]
        self.assertEqual(len(compiles), 5, output)
        self.assertEqual(len(links), 2, output)
        for line in compiles:
            words = line.split()
            self.assertEqual(words[0], compiler, line)
            self.assertLess(words.index("-Wall"), words.index("-DX"), line)
            self.assertLess(words.index("-DX"), words.index("-g"), line)
        for line in links:
            words = line.split()
            self.assertEqual(words[0], compiler, line)
            self.assertLess(words.index("-Wl,-z,now"), words.index("-o"), line)
            self.assertLess(words.index("-lm"), words.index("-lpthread"), line)
            self.assertEqual(words[-1], "-lpthread", line)

    def test_make_variables_install_and_no_builtin_rules(self):
        run = self.demo_run()
        d = run.dir
        flags = {"CFLAGS": "-g", "CPPFLAGS": "-DX", "LDFLAGS": "-Wl,-z,now", "LDLIBS": "-lpthread"}
        given = self.make(d, "-n", "CC=clang", *(f"{k}={v}" for k, v in flags.items()))
        self.assert_flags_reach_every_command(given, "clang")
        # From the environment: the four flags as they are; CC, which the
        # makefile sets, with make -e.
        self.assert_flags_reach_every_command(self.make(d, "-n", env=flags), "cc")
        self.assert_flags_reach_every_command(self.make(d, "-n", "-e", env=dict(flags, CC="clang")), "clang")

        # No built-in rule: an SCCS file newer than its header is left alone.
        os.mkdir(os.path.join(d, "SCCS"))
        sccs = os.path.join(d, "SCCS", "s.report.h")
        with open(sccs, "w") as f:
            f.write("h 0\n")
        os.utime(sccs, (os.stat(sccs).st_atime, os.stat(os.path.join(d, "report.h")).st_mtime + 100))
        dry = self.make(d, "-n")
        self.assertNotIn("get", dry)
        self.assertNotIn("SCCS", dry)

        self.make(d)
        built = self.make(d, "-n")
        self.assertEqual(self.compiled(built), [], built)
        self.assertNotIn("get", built)
        dest = os.path.join(d, "d")
        self.make(d, "install", "DESTDIR=d", "prefix=/usr")
        bindir = os.path.join(dest, "usr", "bin")
        self.assertEqual(sorted(os.listdir(bindir)), ["calc", "wordcnt"])
        self.assertEqual(sorted(os.listdir(dest)), ["usr"])
        self.assertEqual(sorted(os.listdir(os.path.join(dest, "usr"))), ["bin"], "the library is not installed")
        for program in ("calc", "wordcnt"):
            installed = os.path.join(bindir, program)
            self.assertEqual(os.stat(installed).st_mode & 0o7777, 0o755, program)
            with open(installed, "rb") as f, open(os.path.join(d, program), "rb") as built:
                self.assertEqual(f.read(), built.read(), program)
        self.make(d, "uninstall", "DESTDIR=d", "prefix=/usr")
        self.assertEqual(os.listdir(bindir), [])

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

    def test_include_directories_as_cc_searches_them(self):
        # Headers in include/ found through -Iinclude typed on the panel,
        # one included with spaces and a comment before "include", one
        # through <>; a touched header rebuilds exactly the objects whose
        # cc -MM names it.
        files = {"main.c": b'#include "util.h"\nint main(void) { return util() + INNER; }\n',
                 "util.c": b'  #  /* x */ include <util.h>\nint util(void) { return 0; }\n',
                 "alone.c": b"int alone(void) { return 1; }\n",
                 "include": None}
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        d = run.dir
        for path, text in (("include/util.h", b'#include "inner.h"\nint util(void);\n'),
                           ("include/inner.h", b"#define INNER 0\n")):
            with open(os.path.join(d, path), "wb") as f:
                f.write(text)
        run.answer("MAKE INFORMATION PANEL", "Down", "End")
        run.send("-l", " -Iinclude")
        run.answer("-Wall -Iinclude", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ("alone.c", "main.c", "util.c"):
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)

        made = run.output("Makefile").decode()
        for source in ("alone.c", "main.c", "util.c"):
            rule = re.search(rf"^{source[:-2]}\.o:(.*)$", made, re.M).group(1).split()
            cc = subprocess.run(["cc", "-MM", "-Iinclude", source], cwd=d, stdout=subprocess.PIPE, check=True,
                                timeout=30)
            self.assertEqual(sorted(rule), sorted(cc.stdout.decode().replace("\\\n", " ").split()[1:]), source)
        self.make(d)
        os.utime(os.path.join(d, "include", "inner.h"), (0, os.stat(os.path.join(d, "main.o")).st_mtime + 10))
        self.assertEqual(self.compiled(self.make(d)), ["main.o", "util.o"])

    def test_a_1_mib_source_is_read_to_its_end(self):
        line = b"/* a generated table */\n"
        filler = line * ((1 << 20) // len(line) + 1)
        files = {"big.c": filler + b'#include "tail.h"\nint main(void) { return TAIL; }\n',
                 "tail.h": b"#define TAIL 0\n"}
        self.assertGreater(len(files["big.c"]), 1 << 20)
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR big.c", "Enter")  # main is defined: a program; tail.h is not asked
        run.answer(("The MAKE rules", "Makefile."), "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        d = run.dir
        self.assertIn(b"\nbig.o: big.c tail.h\n", run.output("Makefile"))
        self.assertEqual(self.compiled(self.make(d)), ["big.o"])
        os.utime(os.path.join(d, "tail.h"), (0, os.stat(os.path.join(d, "big.o")).st_mtime + 10))
        self.assertEqual(self.compiled(self.make(d)), ["big.o"])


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
